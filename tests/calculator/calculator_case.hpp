#pragma once
// A claim as the driver hands it to the calculator (weights and rates filled in), built by field
// name, with the areas that travel with it.

#include <string>
#include <string_view>

#include "calculator/pricing_trace.hpp"
#include "calculator/rules_2017.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin::testing {

struct CalculatorCase {
  ClaimRecord claim;
  VersionArea version;
  HoldCbsaRecord wage;
  RevDollRateUnits units;
  PricingTrace trace;
  PeriodRules rules = kRules2017;  // the built-in ones unless a test changes a figure

  // A final claim (329) of a first episode in urban area 10180, quality data submitted, one
  // case-mix entry "1AFKS" of 60 days at weight 1.0000, ten skilled nursing visits, wage index
  // 1.0000, no outlier units.
  CalculatorCase();

  // Number fields take a decimal value ("155.05", "20170110"); text fields take their text.
  CalculatorCase& set(std::string_view field, std::string_view value);
  // The field's characters exactly as given, padded with blanks.
  CalculatorCase& raw(std::string_view field, std::string_view chars);
  // Case-mix entry n with the same input and priced code.
  CalculatorCase& entry(int n, std::string_view code, std::string_view days,
                        std::string_view weight);
  CalculatorCase& wage_index(std::string_view value);
  CalculatorCase& unit_rate(int line, std::string_view value);
  // Prices the claim through HHCAL170 with the trace attached.
  CalculatorCase& price(bool with_trace = true);

  // The value of an amount field with its decimals ("1802.48"); the characters of any other
  // field ("05", "00004").
  std::string get(std::string_view field) const;
};

// The low-utilisation fixture: per-visit rates 155.05, 156.11, 168.52, 141.84, 227.36, 64.23,
// visits 1, 0, 1, 2, 0, 0, earliest dates 20170110 (line 1), 20170111 (line 3), 20170112
// (line 4).
CalculatorCase lupa_case();

}  // namespace quorvelin::testing
