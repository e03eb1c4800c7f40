/*
 * Builds a complete claim with the areas that travel with it, lets a test change single fields by
 * name, runs the calculator on it and reads the results back as text. The constructor leaves a
 * claim that can be priced at once, so a test sets just what it is about. The setters return the
 * case itself and can be chained up to price(), which writes its results into the same claim for
 * get() to read.
 */
#include "calculator_case.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "calculator/hhcal170.hpp"
#include "records/claim_builder.hpp"

namespace quorvelin::testing {
CalculatorCase::CalculatorCase() : claim(ClaimBuilder().claim()) {
  std::memset(&version, 0, sizeof(version));
  std::memset(&wage, 0, sizeof(wage));
  // Filled with the character '0' rather than zero bytes like the two areas above: the rates are
  // kept as digit characters, and a zero byte is not a digit.
  std::memset(&units, '0', sizeof(units));
  set("hha_tob", "329").set("hha_pep_indicator", "N").set("hha_init_pay_indicator", "0");
  set("hha_cbsa", "10180").set("hha_serv_from_date", "20170101");
  set("hha_serv_thru_date", "20170301").set("hha_admit_date", "20170101");
  set("hha_hrg_input_code_1", "1AFKS").set("hha_hrg_output_code_1", "1AFKS");
  set("hha_hrg_no_of_days_1", "60").set("hha_hrg_wgts_1", "1.0000");
  for (int n = 1; n <= kRevenueLines; ++n)
    set(line_field("hha_revenue_code", n), kRevenueCodes[n - 1]);
  set("hha_revenue_qty_cov_visits_4", "10");
  wage.hold_cbsa.assign("10180");
  wage.hold_cbsa_effdate.assign("20161001");
  wage_index("1.0000");
}

CalculatorCase& CalculatorCase::set(std::string_view name, std::string_view value) {
  set_value(claim, name, value);
  return *this;
}

CalculatorCase& CalculatorCase::raw(std::string_view name, std::string_view chars) {
  set_chars(claim, name, chars);
  return *this;
}

CalculatorCase& CalculatorCase::entry(int n, std::string_view code, std::string_view days,
                                      std::string_view weight) {
  const std::string s = std::to_string(n);
  set("hha_hrg_input_code_" + s, code).set("hha_hrg_output_code_" + s, code);
  return set("hha_hrg_no_of_days_" + s, days).set("hha_hrg_wgts_" + s, weight);
}

CalculatorCase& CalculatorCase::wage_index(std::string_view value) {
  wage.hold_cbsa_wageind.store(Decimal::parse(value));
  return *this;
}

CalculatorCase& CalculatorCase::unit_rate(int line, std::string_view value) {
  units.wk_rev_doll_rate_units[line - 1].store(Decimal::parse(value));
  return *this;
}

CalculatorCase& CalculatorCase::price(bool with_trace) {
  HHCAL170(claim, version, wage, units, rules, with_trace ? &trace : nullptr);
  return *this;
}

std::string CalculatorCase::get(std::string_view name) const {
  const ClaimField& f = claim_field_named(name);
  std::string chars(f.chars(claim));
  if (f.kind == FieldKind::kText || f.scale == 0) return chars;
  Unsigned<30> digits;  // read the characters with the field's own scale
  // The characters are right-aligned in 30 zeros, so a number field may be at most 30 wide. For
  // hha_add_on_payment holding "12345" at scale 2, the last five places become 12345 and the
  // result is "123.45".
  std::memset(digits.digits, '0', 30);
  std::memcpy(digits.digits + 30 - f.width, chars.data(), f.width);
  return Decimal(digits.value().units(), f.scale).to_string();
}

CalculatorCase lupa_case() {
  CalculatorCase c;
  const char* rates[] = {"155.05", "156.11", "168.52", "141.84", "227.36", "64.23"};
  const char* visits[] = {"1", "0", "1", "2", "0", "0"};
  for (int n = 0; n < kRevenueLines; ++n) {
    const std::string line = std::to_string(n + 1);
    c.set("hha_revenue_doll_rate_" + line, rates[n]);
    c.set("hha_revenue_qty_cov_visits_" + line, visits[n]);
  }
  c.set("hha_revenue_earliest_date_1", "20170110");
  c.set("hha_revenue_earliest_date_3", "20170111");
  c.set("hha_revenue_earliest_date_4", "20170112");
  return c;
}

}  // namespace quorvelin::testing
