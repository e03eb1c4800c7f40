/*
 * Describes the fields of the three panels as tables of name, offset, width and input flag. The
 * claim and payment tables are computed at compile time from the structs in panel_values.hpp, so a
 * width changed there carries over to them without an edit here. The details table is built at run
 * time, because its names are numbered strings. The three functions at the end hand out views of
 * these tables, which live until the program ends.
 */
#include "screens/panel_values.hpp"

#include <array>
#include <string>

namespace quorvelin {
namespace {

// The member name does double duty: it picks the offset and size and, turned into a string,
// becomes the field name. Renaming a struct member therefore also renames the field that the panel
// file must define. For example, provider_id of the claim panel becomes {"provider_id", 178, 6,
// true}.
#define QV_FIELD(type, member, input)                            \
  ScreenField {                                                  \
#member, offsetof(type, member), sizeof(type::member), input \
  }

// These two go into ScreenField::input as the last argument of each entry.
constexpr bool kIn = true;
constexpr bool kOut = false;

constexpr auto kClaimFields = std::to_array<ScreenField>({
    QV_FIELD(ClaimPanelValues, notice_1, kOut),
    QV_FIELD(ClaimPanelValues, notice_2, kOut),
    QV_FIELD(ClaimPanelValues, provider_id, kIn),
    QV_FIELD(ClaimPanelValues, serv_from_date, kIn),
    QV_FIELD(ClaimPanelValues, serv_thru_date, kIn),
    QV_FIELD(ClaimPanelValues, claim_id, kIn),
    QV_FIELD(ClaimPanelValues, admit_date, kIn),
    QV_FIELD(ClaimPanelValues, cbsa, kIn),
    QV_FIELD(ClaimPanelValues, pep_indicator, kIn),
    QV_FIELD(ClaimPanelValues, tob, kIn),
    QV_FIELD(ClaimPanelValues, init_pay_indicator, kIn),
    QV_FIELD(ClaimPanelValues, add_on_source_code, kIn),
    QV_FIELD(ClaimPanelValues, episode_timing, kIn),
    QV_FIELD(ClaimPanelValues, recode_digit, kIn),
    QV_FIELD(ClaimPanelValues, severity_letters, kIn),
    QV_FIELD(ClaimPanelValues, med_review_indicator, kIn),
    QV_FIELD(ClaimPanelValues, hrg_no_of_days, kIn),
    QV_FIELD(ClaimPanelValues, hrg_input_code, kIn),
    QV_FIELD(ClaimPanelValues, notice_3, kOut),
    QV_FIELD(ClaimPanelValues, visits_1, kIn),
    QV_FIELD(ClaimPanelValues, earliest_date_1, kIn),
    QV_FIELD(ClaimPanelValues, outl_units_1, kIn),
    QV_FIELD(ClaimPanelValues, visits_2, kIn),
    QV_FIELD(ClaimPanelValues, outl_units_2, kIn),
    QV_FIELD(ClaimPanelValues, earliest_date_3, kIn),
    QV_FIELD(ClaimPanelValues, visits_3, kIn),
    QV_FIELD(ClaimPanelValues, outl_units_3, kIn),
    QV_FIELD(ClaimPanelValues, earliest_date_4, kIn),
    QV_FIELD(ClaimPanelValues, visits_4, kIn),
    QV_FIELD(ClaimPanelValues, outl_units_4, kIn),
    QV_FIELD(ClaimPanelValues, visits_5, kIn),
    QV_FIELD(ClaimPanelValues, outl_units_5, kIn),
    QV_FIELD(ClaimPanelValues, visits_6, kIn),
    QV_FIELD(ClaimPanelValues, outl_units_6, kIn),
});

// Each entry is kOut, including those the operator typed on the claim panel, so this panel takes
// no input. The entries do not strictly follow the offsets: save_notice_2 at 300 comes before rtc
// at 295. Code that walks the table must use the offset and not add up widths.
constexpr auto kPaymentFields = std::to_array<ScreenField>({
    QV_FIELD(PaymentPanelValues, message_2, kOut),
    QV_FIELD(PaymentPanelValues, message_3, kOut),
    QV_FIELD(PaymentPanelValues, return_message, kOut),
    QV_FIELD(PaymentPanelValues, save_notice_2, kOut),
    QV_FIELD(PaymentPanelValues, rtc, kOut),
    QV_FIELD(PaymentPanelValues, serv_from_date, kOut),
    QV_FIELD(PaymentPanelValues, cbsa, kOut),
    QV_FIELD(PaymentPanelValues, serv_thru_date, kOut),
    QV_FIELD(PaymentPanelValues, provider_id, kOut),
    QV_FIELD(PaymentPanelValues, admit_date, kOut),
    QV_FIELD(PaymentPanelValues, wage_index, kOut),
    QV_FIELD(PaymentPanelValues, claim_id, kOut),
    QV_FIELD(PaymentPanelValues, init_pay_indicator, kOut),
    QV_FIELD(PaymentPanelValues, tob, kOut),
    QV_FIELD(PaymentPanelValues, pep_indicator, kOut),
    QV_FIELD(PaymentPanelValues, episode_timing, kOut),
    QV_FIELD(PaymentPanelValues, recode_digit, kOut),
    QV_FIELD(PaymentPanelValues, add_on_source_code, kOut),
    QV_FIELD(PaymentPanelValues, severity_letters, kOut),
    QV_FIELD(PaymentPanelValues, med_review_indicator, kOut),
    QV_FIELD(PaymentPanelValues, hrg_no_of_days, kOut),
    QV_FIELD(PaymentPanelValues, hrg_input_code, kOut),
    QV_FIELD(PaymentPanelValues, hrg_output_code, kOut),
    QV_FIELD(PaymentPanelValues, hrg_wgts, kOut),
    QV_FIELD(PaymentPanelValues, hrg_pay, kOut),
    QV_FIELD(PaymentPanelValues, earliest_date_1, kOut),
    QV_FIELD(PaymentPanelValues, visits_1, kOut),
    QV_FIELD(PaymentPanelValues, outl_units_1, kOut),
    QV_FIELD(PaymentPanelValues, rate_1, kOut),
    QV_FIELD(PaymentPanelValues, add_on_1, kOut),
    QV_FIELD(PaymentPanelValues, cost_1, kOut),
    QV_FIELD(PaymentPanelValues, visits_2, kOut),
    QV_FIELD(PaymentPanelValues, outl_units_2, kOut),
    QV_FIELD(PaymentPanelValues, rate_2, kOut),
    QV_FIELD(PaymentPanelValues, cost_2, kOut),
    QV_FIELD(PaymentPanelValues, add_on_3, kOut),
    QV_FIELD(PaymentPanelValues, visits_3, kOut),
    QV_FIELD(PaymentPanelValues, rate_3, kOut),
    QV_FIELD(PaymentPanelValues, cost_3, kOut),
    QV_FIELD(PaymentPanelValues, earliest_date_3, kOut),
    QV_FIELD(PaymentPanelValues, outl_units_3, kOut),
    QV_FIELD(PaymentPanelValues, earliest_date_4, kOut),
    QV_FIELD(PaymentPanelValues, visits_4, kOut),
    QV_FIELD(PaymentPanelValues, outl_units_4, kOut),
    QV_FIELD(PaymentPanelValues, rate_4, kOut),
    QV_FIELD(PaymentPanelValues, add_on_4, kOut),
    QV_FIELD(PaymentPanelValues, cost_4, kOut),
    QV_FIELD(PaymentPanelValues, visits_5, kOut),
    QV_FIELD(PaymentPanelValues, outl_units_5, kOut),
    QV_FIELD(PaymentPanelValues, rate_5, kOut),
    QV_FIELD(PaymentPanelValues, cost_5, kOut),
    QV_FIELD(PaymentPanelValues, visits_6, kOut),
    QV_FIELD(PaymentPanelValues, outl_units_6, kOut),
    QV_FIELD(PaymentPanelValues, rate_6, kOut),
    QV_FIELD(PaymentPanelValues, cost_6, kOut),
    QV_FIELD(PaymentPanelValues, therapy_visits, kOut),
    QV_FIELD(PaymentPanelValues, total_payment, kOut),
    QV_FIELD(PaymentPanelValues, total_visits, kOut),
    QV_FIELD(PaymentPanelValues, outlier_payment, kOut),
    QV_FIELD(PaymentPanelValues, save_notice_1, kOut),
});

#undef QV_FIELD

// line_1 to line_18, each a display field of one detail line.
struct DetailFieldTable {
  // Owns the characters that the name pointers in the fields array point to, so both arrays must
  // live and stay in place together. A copy of the table would have fields that still point into
  // the names of the first one.
  std::array<std::string, kDetailLines> names;
  std::array<ScreenField, kDetailLines> fields;
  DetailFieldTable() {
    for (std::size_t i = 0; i < kDetailLines; ++i) {
      // The string must have its final text before c_str() is taken, as a later assignment could
      // leave the pointer stale. Names count from 1 and offsets from 0: i = 17 gives "line_18" at
      // 17 * 76 = 1292.
      names[i] = "line_" + std::to_string(i + 1);
      fields[i] = {names[i].c_str(), i * kDetailWidth, kDetailWidth, false};
    }
  }
};

}  // namespace

// The view is of static storage, so a caller may keep it.
std::span<const ScreenField> claim_panel_fields() {
  return kClaimFields;
}
std::span<const ScreenField> payment_panel_fields() {
  return kPaymentFields;
}
std::span<const ScreenField> details_panel_fields() {
  // Built on the first call and kept for the rest of the run; as a plain local variable it would
  // leave the returned view and its names dangling.
  static const DetailFieldTable table;
  return table.fields;
}

}  // namespace quorvelin
