#pragma once
// The interactive program's main flow.

#include <functional>
#include <memory>
#include <optional>

#include "calculator/pricing_trace.hpp"
#include "calculator/rules_2017.hpp"
#include "driver/calculator_modules.hpp"
#include "driver/hhdrv170.hpp"
#include "driver/pricer.hpp"
#include "records/claim_record.hpp"
#include "records/file_error.hpp"
#include "screens/screens.hpp"
#include "tables/reference_data.hpp"
#include "tables/settings.hpp"

namespace quorvelin {

struct InteractiveOptions {
  // Events file for the script back end of the panel runtime; empty: the terminal.
  const char* script = nullptr;
  // Where the script back end writes its record of the conversations; empty: nowhere.
  const char* script_record = nullptr;
  // The period's rates, read before the run begins.
  PeriodRates rates = kRates2017;
  // The rates file (or built-in rates) they were read from; no label: not named.
  TableSource rates_source;
};

// Runs the screens until the operator exits; returns the final close's result.
int HHMGR(const InteractiveOptions& options);

// Every area the manager owns for the run.
struct ManagerAreas {
  ActionWord wk_screen_action;
  char wk_first_pass = 'Y';
  ClaimRecord claim{};
  // The wage index row the claim on the payment screen was priced with.
  HoldCbsaRecord hold_cbsa{};
  Text<80> wk_return_message{};
  FileErrors wk_file_error{};
  ReferenceLoad reference_load{};
  PricingTrace trace{};
  // The last pricing's result; it refers to the areas above and the pricer.
  PricingResult result{};
  // The problems of the typed fields of the claim on the payment screen, which its result
  // carries.
  FieldProblems problems{};
  // The claim field the claim screen puts the cursor on when it comes back after a pricing:
  // the first field with a problem, or the one the return code concerns; empty: none.
  std::string claim_cursor_field;
  // The rates the load prices with, and where they were read.
  PeriodRates rates = kRates2017;
  TableSource rates_source;
  // The older-period modules of the run, each loaded at its first claim.
  std::unique_ptr<CalculatorModules> modules = std::make_unique<CalculatorModules>(module_folder());
  // The tables of the load with their index, and the run's modules; made by the load.
  std::optional<Pricer> pricer;
};

// The steps of the flow that reach beyond the screens; the defaults are the real loader and
// driver, tests put their own in place.
struct ManagerSteps {
  std::function<ReferenceLoad(ReferenceTables&, FileErrors&)> load = load_reference_tables;
  std::function<PricingResult(ManagerAreas&)> price = price_claim;

  // Prices the claim with its trace, as every front end prices it.
  static PricingResult price_claim(ManagerAreas& areas);
};

// The main loop over the screens on an open panel runtime; returns the final close's result.
int run_manager(PanelRuntime& runtime, ManagerAreas& areas, const ManagerSteps& steps = {});

// The claim screen's message lines for the load errors recorded in `errors` and the warnings
// of `load`, each with its file's label and path, wrapped to the lines.
ClaimNotice load_error_notice(const FileErrors& errors, const ReferenceLoad& load);

// The payment screen's lines for the tables that failed to load or hold no entries, each
// naming its table and file on a line of its own; empty when every table loaded.
std::vector<std::string> table_failure_lines(const FileErrors& errors, const ReferenceLoad& load);

}  // namespace quorvelin
