/*
 * Finds faults in the fields of a typed claim and words them for the person at the claim screen,
 * leaving the claim unchanged. A single table, built once, has a row for each rule on a field: how
 * to read the value, when the rule applies and which return code belongs to it. A caller walks the
 * rows and passes each to the problem function, which tests the condition, then the rule, then
 * writes the message. A return code can also be traced back to a field through the same table.
 */
#include "driver/field_checks.hpp"

#include <array>
#include <string>

#include "records/bill_types.hpp"

namespace quorvelin {
namespace {

// Both overloads return a view into the claim's own characters, so the claim must outlive the
// result.
template <std::size_t N>
std::string_view chars(const Text<N>& t) {
  return t.view();
}
template <std::size_t N, std::size_t S>
std::string_view chars(const Unsigned<N, S>& u) {
  return u.view();
}

// Kept as text because the rules compare dates as text: with eight digits on both sides, character
// order is date order.
constexpr std::string_view kEarliestDate = "20001001";

bool blank(std::string_view v) {
  // The length is given because a plain literal would end at the NUL and leave only the space in
  // the set. An empty view is blank too.
  return v.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
}

// True for an empty view, so a caller that needs a certain width tests the size itself, as the
// date check does.
bool digits(std::string_view v) {
  for (char c : v)
    if (c < '0' || c > '9') return false;
  return true;
}

// The caller must have checked the characters with digits() first. "045" goes 0, 4, 45.
int number(std::string_view v) {
  int n = 0;
  for (char c : v) n = n * 10 + (c - '0');
  return n;
}

// Size and digits are tested before the parts are cut and converted, and the month before it
// indexes the table of days. 20000229 passes because 2000 divides by 400; 19000229 fails, as 1900
// divides by 100 but not by 400.
bool calendar_date(std::string_view v) {
  if (v.size() != 8 || !digits(v)) return false;
  const int year = number(v.substr(0, 4));
  const int month = number(v.substr(4, 2));
  const int day = number(v.substr(6, 2));
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Visits as the driver totals them: a count that is not three digits counts as none.
int total_visits(const ClaimRecord& c) {
  int total = 0;
  for (const RevenueLine& line : c.hha_revenue_data) {
    const std::string_view v = line.hha_revenue_qty_cov_visits.view();
    // One character that is not a digit drops the whole count: "12 " adds 0, not 12. The claim
    // itself is not cleaned here.
    if (digits(v)) total += number(v);
  }
  return total;
}

bool applies(FieldWhen when, const ClaimRecord& c) {
  switch (when) {
    case FieldWhen::kAlways:
      return true;
    case FieldWhen::kFinalClaim:
      return is_final_claim_bill(c.hha_tob);
    case FieldWhen::kInitialPayment:
      return is_initial_payment_bill(c.hha_tob);
    // With four visits or fewer in total, a final claim's blank HRG code is not reported.
    case FieldWhen::kFinalFiveVisits:
      return is_final_claim_bill(c.hha_tob) && total_visits(c) >= 5;
    case FieldWhen::kFinalWithHrgCode:
      return is_final_claim_bill(c.hha_tob) && !c.hha_hrg_data[0].hha_hrg_input_code.is_blank();
  }
  // Reached only by a value outside the enumerators; such a row never applies.
  return false;
}

// A value as it is shown in a message: its blanks at the end left off, a byte that is not
// printable shown as '?'.
std::string shown(std::string_view v) {
  while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.remove_suffix(1);
  std::string out;
  // A byte of 0x80 or more becomes '?' whether char is signed or not: it is either negative and
  // below 0x20, or above 0x7E.
  for (char c : v) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return out;
}

// The fault in words, or empty when the rule holds.
std::string fault(const FieldCheck& check, const ClaimRecord& c) {
  // The view covers the whole field, blanks at its end included. Most rules let a blank value
  // pass, so that an empty field is reported once, by its kRequired row where it has one.
  const std::string_view v = check.value(c);
  // Words are made only for a fault: a claim without one costs no allocation.
  const auto label = [&] { return std::string(check.label); };
  switch (check.rule) {
    case FieldRule::kRequired:
      return blank(v) ? label() + " is blank" : "";
    case FieldRule::kCalendarDate:
      return blank(v) || calendar_date(v) ? ""
                                          : label() + " " + shown(v) + " is not a calendar date";
    // A value that is not a calendar date passes here; the row before has already reported it, and
    // text order would mean nothing for it.
    case FieldRule::kNotBefore2000:
      return calendar_date(v) && v < kEarliestDate
                 ? label() + " " + shown(v) + " is before 20001001, the first date priced"
                 : "";
    // Needs two real dates. When the from date is wrong, its own rows report it and the admission
    // date is not blamed.
    case FieldRule::kNotAfterFrom: {
      const std::string_view from = c.hha_serv_from_date.view();
      return calendar_date(v) && calendar_date(from) && v > from
                 ? label() + " " + shown(v) + " is after the from date " + shown(from)
                 : "";
    }
    case FieldRule::kBillType:
      return blank(v) || bill_kind(c.hha_tob) != BillKind::kNeither
                 ? ""
                 : label() + " " + shown(v) + " is not on the lists of bill types priced";
    // Fields under this rule and the next have no kRequired row, so a blank is worded here
    // together with the values allowed.
    case FieldRule::kYesOrNo:
      if (v == "Y" || v == "N") return "";
      return blank(v) ? label() + " is blank (Y or N)"
                      : label() + " " + shown(v) + " is not Y or N";
    case FieldRule::kInitialPayment:
      if (v.size() == 1 && v[0] >= '0' && v[0] <= '3') return "";
      return blank(v) ? label() + " is blank (0, 1, 2 or 3)"
                      : label() + " " + shown(v) + " is not 0, 1, 2 or 3";
    // A space anywhere in the field counts as a missing character. The code "1AFK " is reported as
    // "1AFK is not 5 characters": the value loses its last blank in the message, while the length
    // is that of the field.
    case FieldRule::kFullLength:
      return blank(v) || v.find(' ') == std::string_view::npos
                 ? ""
                 : label() + " " + shown(v) + " is not " + std::to_string(v.size()) + " characters";
    case FieldRule::kDigits:
      // Blanks count as none: the claim screen leaves them in a count left empty.
      return v.find_first_not_of(std::string_view("0123456789 \0", 12)) == std::string_view::npos
                 ? ""
                 : label() + " " + shown(v) + " is not a number";
    case FieldRule::kAtMostSixty:
      // The digits test guards the conversion; blanks or letters pass here and are left to the
      // kDigits row. 060 passes and 061 is reported.
      return digits(v) && number(v) > 60 ? label() + " " + shown(v) + " is more than 60" : "";
    case FieldRule::kVisitDate: {
      // Zeros or blanks mean no visit; the claim screen leaves a '0' at the end of a date
      // left empty.
      if (v.find_first_not_of(std::string_view(" 0\0", 3)) == std::string_view::npos) return "";
      // 20170230 is reported here, since February 2017 has 28 days.
      return calendar_date(v) ? "" : label() + " " + shown(v) + " is not a calendar date";
    }
  }
  return "";
}

// The fields of the six revenue lines by data name, and their labels as the claim screen's
// line names.
constexpr std::string_view kVisitsFields[kRevenueLines] = {
    "hha_revenue_qty_cov_visits_1", "hha_revenue_qty_cov_visits_2", "hha_revenue_qty_cov_visits_3",
    "hha_revenue_qty_cov_visits_4", "hha_revenue_qty_cov_visits_5", "hha_revenue_qty_cov_visits_6"};
constexpr std::string_view kUnitsFields[kRevenueLines] = {
    "hha_revenue_qty_outl_units_1", "hha_revenue_qty_outl_units_2", "hha_revenue_qty_outl_units_3",
    "hha_revenue_qty_outl_units_4", "hha_revenue_qty_outl_units_5", "hha_revenue_qty_outl_units_6"};
constexpr std::string_view kDateFields[kRevenueLines] = {
    "hha_revenue_earliest_date_1", "hha_revenue_earliest_date_2", "hha_revenue_earliest_date_3",
    "hha_revenue_earliest_date_4", "hha_revenue_earliest_date_5", "hha_revenue_earliest_date_6"};
// The order ties each discipline to its revenue line and must match the field names above: index 0
// is physical therapy, index 3 skilled nursing, index 5 home health aide.
constexpr std::string_view kVisitsLabels[kRevenueLines] = {
    "Physical therapy visits", "Occupational therapy visits",    "Speech-language pathology visits",
    "Skilled nursing visits",  "Medical social services visits", "Home health aide visits"};
constexpr std::string_view kUnitsLabels[kRevenueLines] = {
    "Physical therapy outlier units",          "Occupational therapy outlier units",
    "Speech-language pathology outlier units", "Skilled nursing outlier units",
    "Medical social services outlier units",   "Home health aide outlier units"};
constexpr std::string_view kDateLabels[kRevenueLines] = {
    "Physical therapy earliest visit date",          "Occupational therapy earliest visit date",
    "Speech-language pathology earliest visit date", "Skilled nursing earliest visit date",
    "Medical social services earliest visit date",   "Home health aide earliest visit date"};

// The three checks of revenue line N (from 0).
template <int N>
constexpr std::array<FieldCheck, 3> revenue_line_checks() {
  // N is a template parameter, so the lambdas use it without a capture and the rows can be built
  // at compile time. These rows have no return code, so their messages never name one.
  return {{
      {kVisitsFields[N], kVisitsLabels[N], FieldRule::kDigits, FieldWhen::kAlways, "",
       [](const ClaimRecord& c) {
         return chars(c.hha_revenue_data[N].hha_revenue_qty_cov_visits);
       }},
      {kUnitsFields[N], kUnitsLabels[N], FieldRule::kDigits, FieldWhen::kAlways, "",
       [](const ClaimRecord& c) {
         return chars(c.hha_revenue_data[N].hha_revenue_qty_outl_units);
       }},
      {kDateFields[N], kDateLabels[N], FieldRule::kVisitDate, FieldWhen::kAlways, "",
       [](const ClaimRecord& c) { return chars(c.hha_revenue_data[N].hha_revenue_earliest_date); }},
  }};
}

// Readers for fields that have several rows, named so that the rows can share them.
std::string_view tob(const ClaimRecord& c) {
  return c.hha_tob.view();
}
std::string_view from_date(const ClaimRecord& c) {
  return c.hha_serv_from_date.view();
}
std::string_view thru_date(const ClaimRecord& c) {
  return c.hha_serv_thru_date.view();
}
std::string_view admit_date(const ClaimRecord& c) {
  return c.hha_admit_date.view();
}
// Only the first HRG entry is read, here and in the code and review indicator rows; later entries
// get no message.
std::string_view hrg_days(const ClaimRecord& c) {
  return c.hha_hrg_data[0].hha_hrg_no_of_days.view();
}
std::string_view hrg_code(const ClaimRecord& c) {
  return c.hha_hrg_data[0].hha_hrg_input_code.view();
}

// One row a rule, in the order of the claim screen; a field's first failing row is its
// problem.
const std::array kChecks = [] {
  // Within a field the rows go from blank to form to range, because the later rules stay silent on
  // values the earlier ones report. Moving a row can also change which field a return code leads
  // to.
  constexpr FieldCheck head[] = {
      {"hha_tob", "Type of bill", FieldRule::kRequired, FieldWhen::kAlways, "10", tob},
      {"hha_tob", "Type of bill", FieldRule::kBillType, FieldWhen::kAlways, "10", tob},
      {"hha_serv_from_date", "From date", FieldRule::kRequired, FieldWhen::kAlways, "40",
       from_date},
      {"hha_serv_from_date", "From date", FieldRule::kCalendarDate, FieldWhen::kAlways, "",
       from_date},
      {"hha_serv_from_date", "From date", FieldRule::kNotBefore2000, FieldWhen::kAlways, "40",
       from_date},
      {"hha_serv_thru_date", "Through date", FieldRule::kRequired, FieldWhen::kAlways, "40",
       thru_date},
      {"hha_serv_thru_date", "Through date", FieldRule::kCalendarDate, FieldWhen::kAlways, "",
       thru_date},
      {"hha_serv_thru_date", "Through date", FieldRule::kNotBefore2000, FieldWhen::kAlways, "40",
       thru_date},
      {"hha_admit_date", "Admission date", FieldRule::kRequired, FieldWhen::kAlways, "40",
       admit_date},
      {"hha_admit_date", "Admission date", FieldRule::kCalendarDate, FieldWhen::kAlways, "",
       admit_date},
      {"hha_admit_date", "Admission date", FieldRule::kNotBefore2000, FieldWhen::kAlways, "40",
       admit_date},
      {"hha_admit_date", "Admission date", FieldRule::kNotAfterFrom, FieldWhen::kAlways, "40",
       admit_date},
      {"hha_cbsa", "CBSA code", FieldRule::kRequired, FieldWhen::kAlways, "30",
       [](const ClaimRecord& c) { return c.hha_cbsa.view(); }},
      {"hha_cbsa", "CBSA code", FieldRule::kFullLength, FieldWhen::kAlways, "30",
       [](const ClaimRecord& c) { return c.hha_cbsa.view(); }},
      {"hha_pep_indicator", "Partial episode indicator", FieldRule::kYesOrNo,
       FieldWhen::kFinalClaim, "20",
       [](const ClaimRecord& c) { return c.hha_pep_indicator.view(); }},
      {"hha_init_pay_indicator", "Initial payment indicator", FieldRule::kInitialPayment,
       FieldWhen::kAlways, "35",
       [](const ClaimRecord& c) { return c.hha_init_pay_indicator.view(); }},
      {"hha_hrg_input_code_1", "HRG code", FieldRule::kRequired, FieldWhen::kInitialPayment, "70",
       hrg_code},
      {"hha_hrg_input_code_1", "HRG code", FieldRule::kRequired, FieldWhen::kFinalFiveVisits, "75",
       hrg_code},
      {"hha_hrg_input_code_1", "HRG code", FieldRule::kFullLength, FieldWhen::kAlways, "70",
       hrg_code},
      {"hha_hrg_no_of_days_1", "HRG days", FieldRule::kDigits, FieldWhen::kAlways, "", hrg_days},
      {"hha_hrg_no_of_days_1", "HRG days", FieldRule::kAtMostSixty, FieldWhen::kFinalClaim, "16",
       hrg_days},
      {"hha_med_review_indicator_1", "Medical review indicator", FieldRule::kYesOrNo,
       FieldWhen::kFinalWithHrgCode, "25",
       [](const ClaimRecord& c) { return c.hha_hrg_data[0].hha_med_review_indicator.view(); }},
  };
  // The line number is a template argument and must be a constant, so the six calls are written
  // out instead of made in a loop.
  constexpr std::array<std::array<FieldCheck, 3>, kRevenueLines> lines = {
      revenue_line_checks<0>(), revenue_line_checks<1>(), revenue_line_checks<2>(),
      revenue_line_checks<3>(), revenue_line_checks<4>(), revenue_line_checks<5>()};
  // The size follows from the parts: 22 head rows and 3 for each of 6 lines make 40, and the two
  // loops below fill them exactly.
  std::array<FieldCheck, std::size(head) + 3 * kRevenueLines> all{};
  std::size_t n = 0;
  for (const FieldCheck& c : head) all[n++] = c;
  for (const auto& line : lines)
    for (const FieldCheck& c : line) all[n++] = c;
  return all;
}();

}  // namespace

std::span<const FieldCheck> field_checks() {
  return kChecks;
}

// The first row with the code wins: "40" gives hha_serv_from_date, although rows of the through
// and admission dates have it too. A code that no row has gives an empty view.
std::string_view field_of_return_code(std::string_view rtc) {
  for (const FieldCheck& check : kChecks)
    if (check.return_code == rtc) return check.field;
  return {};
}

// Returns the number of characters written, 0 when the rule does not apply or holds. The text is
// cut at the size of the buffer and gets no NUL at its end, so the caller must go by the count.
std::size_t field_problem(const FieldCheck& check, const ClaimRecord& typed, std::string_view rtc,
                          std::span<char, kFieldProblemText> text) {
  if (!applies(check.when, typed)) return 0;
  std::string words = fault(check, typed);
  if (words.empty()) return 0;
  // The code is named only when the claim came back with this row's own code, as in "From date is
  // blank: return code 40".
  if (!check.return_code.empty() && check.return_code == rtc)
    words += ": return code " + std::string(rtc);
  return words.copy(text.data(), text.size());
}

}  // namespace quorvelin
