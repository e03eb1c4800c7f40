#pragma once
// Runs the real manager and screens on the shipped panel file through the script back end,
// with the loader and the driver replaced by small stand-ins a test can shape.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "manager/hhmgr.hpp"
#include "records/claim_builder.hpp"
#include "screens/panel_file.hpp"
#include "screens/script_back_end.hpp"

namespace quorvelin::testing {

inline const PanelFile& shipped_panels() {
  static const PanelFileResult result =
      load_panel_file(std::string(QUORVELIN_SOURCE_DIR) + "/data/HH_QUORVELIN.pan");
  EXPECT_TRUE(result.file.has_value()) << result.fault.message << " line " << result.fault.line;
  return *result.file;
}

struct ScriptRun {
  std::unique_ptr<ScriptBackEnd> back_end;
  std::unique_ptr<PanelRuntime> runtime;
  std::unique_ptr<ManagerAreas> areas = std::make_unique<ManagerAreas>();
  ManagerSteps steps;
  int loads = 0;
  int conversations_before_load = -1;
  int pricings = 0;
  std::vector<ClaimRecord> priced;  // the claim as the driver received it, each time
  // What the stand-in driver does to the claim after the real placeholder reset.
  std::function<void(ManagerAreas&)> pricing;
  std::function<void(FileErrors&, ReferenceLoad&)> loading;
  DriverOutcome outcome{"HHCAL170", false, {}, true};
  std::string not_priced_text;
  FieldProblems problems;
  int result = 0;

  explicit ScriptRun(const std::string& events) {
    ScriptParse parsed = parse_script(events);
    EXPECT_TRUE(parsed.script.has_value()) << parsed.fault;
    back_end = std::make_unique<ScriptBackEnd>(std::move(*parsed.script));
    runtime = std::make_unique<PanelRuntime>(PanelRuntime{shipped_panels(), *back_end, 0, {}});
    steps.load = [this](ReferenceTables& tables, FileErrors& errors) {
      ++loads;
      conversations_before_load = static_cast<int>(back_end->conversations().size());
      tables.cbsa.fill(0xFF);
      ReferenceLoad load;
      if (loading) loading(errors, load);
      return load;
    };
    steps.price = [this](ManagerAreas& a) {
      ++pricings;
      priced.push_back(a.claim);
      EXPECT_TRUE(a.pricer.has_value());  // the load made it
      a.trace = PricingTrace{};
      a.claim.hha_outputs.reset();
      std::memset(&a.hold_cbsa, '0', sizeof(a.hold_cbsa));
      if (pricing) pricing(a);
      return pricing_result_of(a.claim, a.hold_cbsa, &a.trace, outcome, not_priced_text, problems);
    };
  }

  ScriptRun& run() {
    result = run_manager(*runtime, *areas, steps);
    EXPECT_TRUE(back_end->faults().empty()) << back_end->faults().front();
    return *this;
  }

  const std::vector<ConversationRecord>& conversations() const { return back_end->conversations(); }
  // The panel names of the conversations, in order.
  std::string panels() const {
    std::string names;
    for (const ConversationRecord& c : conversations())
      names += (names.empty() ? "" : " ") + (c.panel.empty() ? std::string("-") : c.panel);
    return names;
  }
};

// A field of a recorded conversation's area, by its panel-file name.
inline std::string panel_field(const ConversationRecord& c, std::string_view panel,
                               std::string_view field) {
  const PanelDef* p = shipped_panels().find(panel);
  EXPECT_NE(p, nullptr) << panel;
  const PanelField* f = p ? p->find(field) : nullptr;
  EXPECT_NE(f, nullptr) << field;
  return f ? c.values.substr(f->offset, f->width) : std::string();
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Events that type one claim of 2017 on the claim screen.
inline const char* kTypedClaim =
    "set claim_id CLAIM000017X\n"
    "set provider_id 123456\n"
    "set tob 329\n"
    "set serv_from_date 20170101\n"
    "set serv_thru_date 20170301\n"
    "set admit_date 20170101\n"
    "set cbsa 10180\n"
    "set pep_indicator n\n"
    "set init_pay_indicator 0\n"
    "set episode_timing 1\n"
    "set recode_digit 1\n"
    "set hrg_input_code 1afks\n"
    "set hrg_no_of_days 45\n"
    "set severity_letters abcdefgh\n"
    "set visits_1 7\n"
    "set outl_units_1 123\n"
    "set earliest_date_1 20170105\n"
    "set visits_2\n"
    "set visits_4 12\n";

}  // namespace quorvelin::testing
