#include "manager/hhmgr.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "driver/field_checks.hpp"
#include "driver/not_priced_message.hpp"
#include "records/messages.hpp"
#include "screens/panel_blocks.hpp"
#include "screens/panel_values.hpp"
#include "screens/script_back_end.hpp"
#include "screens/terminal_back_end.hpp"
#include "screens/text_wrap.hpp"
#include "tables/settings.hpp"

namespace quorvelin {
namespace {

// How far the driver took the claim: it names no calculator when its checks stopped the claim.
PricingReach reach_of(const DriverOutcome& outcome) {
  if (outcome.calculator_missing) return PricingReach::kNotPriced;
  if (outcome.calculator.empty()) return PricingReach::kRejected;
  return PricingReach::kPriced;
}

// The problems of the claim's typed fields, from the claim as typed and the code it was given.
std::vector<ClaimProblem> problems_of(const ClaimRecord& typed, const Unsigned<2>& rtc) {
  std::vector<ClaimProblem> problems;
  for_each_field_problem(typed, rtc.view(), [&](const FieldCheck& check, std::string_view text) {
    problems.push_back({std::string(check.field), std::string(text)});
  });
  return problems;
}

void serve_payment(Screens& screens, ManagerAreas& a, const ManagerSteps& steps) {
  const ClaimRecord typed = a.claim;  // the checks read the claim before pricing writes into it
  a.outcome = steps.price(a);
  PaymentView view{.reach = reach_of(a.outcome), .message = {}, .trace = &a.trace, .problems = {}};
  view.problems = problems_of(typed, a.claim.rtc());
  a.claim_cursor_field = !view.problems.empty()
                             ? view.problems.front().field
                             : std::string(field_of_return_code(a.claim.rtc().view()));
  if (a.outcome.calculator_missing) {
    view.message = not_priced_message(a.outcome);
    a.wk_return_message.assign(view.message);
  } else {
    a.wk_return_message.assign(return_code_message(a.claim.rtc()));
  }
  PMT(screens, a.wk_screen_action, a.claim, a.hold_cbsa, a.wk_return_message, view);
}

// Where Alt+P on the payment screen writes; unset or empty: the working folder.
std::string save_folder() {
  const char* folder = std::getenv("QUORVELIN_SAVE_DIR");
  return folder != nullptr ? folder : "";
}

int fail(const std::string& message) {
  std::cerr << "quorvelin: " << message << "\n";
  return 2;
}

}  // namespace

DriverOutcome ManagerSteps::price_claim(ManagerAreas& a) {
  const DriverOutcome outcome = a.pricer->price(a.claim, &a.trace);
  a.hold_cbsa = a.pricer->hold_cbsa();
  return outcome;
}

ClaimNotice load_error_notice(const FileErrors& errors, const ReferenceLoad& load) {
  std::vector<std::string> lines;
  const std::vector<LoadMessage> messages = load_messages(errors, load);
  for (const LoadMessage& message : messages)
    for (std::string& line :
         wrap_text(format_load_message(message), sizeof(ClaimPanelValues::notice_1)))
      lines.push_back(std::move(line));
  ClaimNotice notice;
  if (lines.size() > notice.size()) {
    // The batch command loads the same files from the same settings and writes them whole.
    lines.resize(notice.size() - 1);
    lines.push_back(messages.size() == 1
                        ? "The message goes on: quorvelin price </dev/null shows it whole."
                        : "More load messages than fit here: quorvelin price </dev/null lists "
                          "them.");
  }
  std::copy(lines.begin(), lines.end(), notice.begin());
  return notice;
}

int run_manager(PanelRuntime& runtime, ManagerAreas& a, const ManagerSteps& steps) {
  Screens screens{runtime, {}, save_folder()};
  init_claim_record(a.claim);
  a.wk_screen_action.blank();
  a.wk_first_pass = 'Y';
  bool show_load_errors = false;
  while (!a.wk_screen_action.equals("EXIT")) {
    if (a.wk_first_pass == 'Y') {
      WELCOME(screens, a.wk_screen_action);
      auto tables = make_reference_tables();
      a.reference_load = steps.load(*tables, a.wk_file_error);
      a.pricer.emplace(make_pricing_tables(std::move(tables), {}, a.rates), *a.modules);
      a.claim.hha_outputs.reset();
      a.wk_first_pass = 'N';
      show_load_errors = !load_messages(a.wk_file_error, a.reference_load).empty();
    }
    if (a.wk_screen_action.equals("PMT")) {
      serve_payment(screens, a, steps);
      show_load_errors = false;  // shown until the first pricing
    } else if (a.wk_screen_action.equals("EXIT")) {
      // nothing: the loop ends
    } else {
      // "CLAIM", and any other word (Esc on the welcome screen leaves it blank).
      CLAIM(screens, a.wk_screen_action, a.claim,
            show_load_errors ? load_error_notice(a.wk_file_error, a.reference_load) : ClaimNotice{},
            a.claim_cursor_field);
      a.claim_cursor_field.clear();  // once: shown again after Esc, the cursor stays put
    }
  }
  CloseBlock close{};
  return sp2(runtime, sp2_code::kFinalClose, block_bytes(close));
}

int HHMGR(const InteractiveOptions& options) {
  const std::string path = panel_file_path();
  PanelFileResult panels = load_panel_file(path);
  if (!panels.file)
    return fail(describe(panels.fault, path) +
                "\nCorrect the panel file, or set QUORVELIN_PANELS to a good HH_QUORVELIN.pan.");
  if (PanelFileFault fault = check_screen_panels(*panels.file); !fault.message.empty())
    return fail(describe(fault, path) +
                "\nCorrect the panel file, or set QUORVELIN_PANELS to a good HH_QUORVELIN.pan.");

  std::unique_ptr<PanelBackEnd> back_end;
  if (options.script && *options.script) {
    ScriptParse script = load_script(options.script);
    if (!script.script)
      return fail(std::string("events file ") + options.script + ": " + script.fault);
    back_end = std::make_unique<ScriptBackEnd>(std::move(*script.script),
                                               options.script_record ? options.script_record : "",
                                               auto_advance_setting());
  } else {
    std::string problem;
    back_end = start_terminal_back_end(problem, auto_advance_setting());
    if (!back_end) return fail(problem);
  }
  PanelRuntime runtime{*panels.file, *back_end, 0, {}};
  auto areas = std::make_unique<ManagerAreas>();
  areas->rates = options.rates;
  return run_manager(runtime, *areas);
}

}  // namespace quorvelin
