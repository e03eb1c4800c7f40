#include "manager/hhmgr.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "driver/field_checks.hpp"
#include "records/claim_fields.hpp"
#include "screens/panel_blocks.hpp"
#include "screens/panel_values.hpp"
#include "screens/script_back_end.hpp"
#include "screens/terminal_back_end.hpp"
#include "screens/text_wrap.hpp"
#include "tables/settings.hpp"

namespace quorvelin {
namespace {

// The problems of the claim's typed fields, from the claim as typed and the code it was given.
void find_problems(const ClaimRecord& typed, const Unsigned<2>& rtc, FieldProblems& problems) {
  problems.clear();
  for_each_field_problem(typed, rtc.view(), [&](const FieldCheck& check, std::string_view text) {
    problems.add(check.field, text);
  });
}

void serve_payment(Screens& screens, ManagerAreas& a, const ManagerSteps& steps) {
  const ClaimRecord typed = a.claim;  // the checks read the claim before pricing writes into it
  // The record is the only claim of the run: every figure on the payment screen must be this
  // claim's, whatever the driver leaves untouched on its way (a rejection, a rate not found).
  clear_output_fields(a.claim);
  a.result = steps.price(a);
  find_problems(typed, a.claim.rtc(), a.problems);
  a.result.problems = &a.problems;
  const std::span<const FieldProblem> problems = a.problems.items();
  a.claim_cursor_field = !problems.empty()
                             ? std::string(problems.front().field)
                             : std::string(field_of_return_code(a.claim.rtc().view()));
  a.wk_return_message.assign(a.result.message);
  const PaymentView view{&a.result, table_failure_lines(a.wk_file_error, a.reference_load),
                         a.pricer->tables().sources, QUORVELIN_VERSION};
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

PricingResult ManagerSteps::price_claim(ManagerAreas& a) {
  PricingResult result = a.pricer->price(a.claim, &a.trace);
  // The manager keeps its own HOLD-CBSA-RECORD, which the payment screen shows.
  a.hold_cbsa = a.pricer->hold_cbsa();
  result.wage_index_row = &a.hold_cbsa;
  return result;
}

std::vector<std::string> table_failure_lines(const FileErrors& errors, const ReferenceLoad& load) {
  constexpr std::size_t kWidth = sizeof(ClaimPanelValues::notice_1);
  std::vector<std::string> lines;
  const std::vector<LoadMessage> messages = load_messages(errors, load);
  if (messages.size() > 2) {
    std::string labels;
    for (const LoadMessage& m : messages) labels += (labels.empty() ? "" : ", ") + m.label;
    lines.push_back("Not loaded, claims are priced without them: " + labels + ".");
    return lines;
  }
  for (const LoadMessage& m : messages) {
    std::string line = m.label + (m.status.empty() ? " has no entries: " : " not loaded: ");
    // A path longer than the line keeps its end, the file's name.
    const std::size_t room = kWidth > line.size() ? kWidth - line.size() : 0;
    line += m.path.size() <= room || room < 4 ? m.path
                                              : "..." + m.path.substr(m.path.size() - (room - 3));
    lines.push_back(line);
  }
  return lines;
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
  while (!a.wk_screen_action.equals("EXIT")) {
    if (a.wk_first_pass == 'Y') {
      WELCOME(screens, a.wk_screen_action);
      auto tables = make_reference_tables();
      a.reference_load = steps.load(*tables, a.wk_file_error);
      std::vector<TableSource> sources = table_sources(a.reference_load);
      if (!a.rates_source.label.empty()) sources.push_back(a.rates_source);
      a.pricer.emplace(make_pricing_tables(std::move(tables), std::move(sources), a.rates),
                       *a.modules);
      a.claim.hha_outputs.reset();
      a.wk_first_pass = 'N';
    }
    if (a.wk_screen_action.equals("PMT")) {
      serve_payment(screens, a, steps);
    } else if (a.wk_screen_action.equals("EXIT")) {
      // nothing: the loop ends
    } else {
      // "CLAIM", and any other word (Esc on the welcome screen leaves it blank).
      // A table that failed to load stays named for the whole run: every claim priced
      // without it comes back wrong.
      CLAIM(screens, a.wk_screen_action, a.claim,
            load_error_notice(a.wk_file_error, a.reference_load), a.claim_cursor_field);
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
  areas->rates_source = options.rates_source;
  return run_manager(runtime, *areas);
}

}  // namespace quorvelin
