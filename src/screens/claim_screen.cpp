/*
 * Runs the claim entry screen: it shows the panel, acts on keys until one ends the conversation,
 * and reports the outcome through the caller's action word and claim record. Typed values live in
 * the screen's storage block and reach the record only when Alt+S is pressed. The other ways out
 * leave the record as it was.
 */
#include <cstring>
#include <string>

#include "screens/conversation.hpp"
#include "screens/panel_values.hpp"
#include "screens/screens.hpp"

namespace quorvelin {
namespace {

// What the key actions work on. They are plain function pointers and can capture nothing, so they
// reach the screen and the caller's objects through these references, which must outlive the
// conversation.
struct ClaimCall {
  Screens& screens;
  ActionWord& action;
  ClaimRecord& claim;
  const ClaimNotice& notice;
};

// Views the block's raw value area as named fields, without a copy, so writes through the result
// change the panel's own data. The size check stops the build if the two layouts differ in length.
ClaimPanelValues& values_of(ClaimBlock& block) {
  static_assert(sizeof(ClaimPanelValues) == sizeof(block.values));
  return *reinterpret_cast<ClaimPanelValues*>(block.values);
}

// Outlier units: the screen has three digits, the record five.
void copy_units(Unsigned<5>& to, const Text<3>& from) {
  // The screen's three characters become the low places: "012" is stored as "00012".
  std::memcpy(to.digits, "00", 2);
  std::memcpy(to.digits + 2, from.chars, 3);
  to.force_last_digit();
}

void copy_to_claim(const ClaimPanelValues& v, ClaimRecord& c) {
  copy_chars(c.hha_provider_id, v.provider_id);
  copy_chars(c.hha_serv_from_date, v.serv_from_date);
  copy_chars(c.hha_serv_thru_date, v.serv_thru_date);
  std::memcpy(c.hha_claim_id.chars, v.claim_id.chars, 11);
  // The screen supplies eleven characters; the twelfth is blanked so that nothing from an earlier
  // claim stays in the record.
  c.hha_claim_id.chars[11] = ' ';
  copy_chars(c.hha_admit_date, v.admit_date);
  copy_chars(c.hha_cbsa, v.cbsa);
  copy_chars(c.hha_pep_indicator, v.pep_indicator);
  copy_chars(c.hha_tob, v.tob);
  copy_chars(c.hha_init_pay_indicator, v.init_pay_indicator);
  copy_chars(c.hha_add_on_source_code, v.add_on_source_code);
  copy_chars(c.hha_episode_timing, v.episode_timing);
  copy_digits(c.hha_recode_digit, v.recode_digit);
  std::memcpy(c.hha_severity_letters, v.severity_letters.chars, 8);

  // Only the first case-mix entry is written; the others keep what the caller's record held.
  CaseMixEntry& hrg = c.hha_hrg_data[0];
  copy_chars(hrg.hha_med_review_indicator, v.med_review_indicator);
  // Two screen digits fill a three-digit field, so "60" becomes "060".
  hrg.hha_hrg_no_of_days.digits[0] = '0';
  std::memcpy(hrg.hha_hrg_no_of_days.digits + 1, v.hrg_no_of_days.chars, 2);
  hrg.hha_hrg_no_of_days.force_last_digit();
  copy_chars(hrg.hha_hrg_input_code, v.hrg_input_code);

  // Earliest dates are copied for the first, third and fourth lines only; on the other three the
  // record's date is left alone.
  RevenueLine* line = c.hha_revenue_data;
  copy_digits(line[0].hha_revenue_qty_cov_visits, v.visits_1);
  copy_digits(line[0].hha_revenue_earliest_date, v.earliest_date_1);
  copy_units(line[0].hha_revenue_qty_outl_units, v.outl_units_1);
  copy_digits(line[1].hha_revenue_qty_cov_visits, v.visits_2);
  copy_units(line[1].hha_revenue_qty_outl_units, v.outl_units_2);
  copy_digits(line[2].hha_revenue_earliest_date, v.earliest_date_3);
  copy_digits(line[2].hha_revenue_qty_cov_visits, v.visits_3);
  copy_units(line[2].hha_revenue_qty_outl_units, v.outl_units_3);
  copy_digits(line[3].hha_revenue_earliest_date, v.earliest_date_4);
  copy_digits(line[3].hha_revenue_qty_cov_visits, v.visits_4);
  copy_units(line[3].hha_revenue_qty_outl_units, v.outl_units_4);
  copy_digits(line[4].hha_revenue_qty_cov_visits, v.visits_5);
  copy_units(line[4].hha_revenue_qty_outl_units, v.outl_units_5);
  copy_digits(line[5].hha_revenue_qty_cov_visits, v.visits_6);
  copy_units(line[5].hha_revenue_qty_outl_units, v.outl_units_6);

  static constexpr const char* kRevenueCodes[kRevenueLines] = {"0420", "0430", "0440",
                                                               "0550", "0560", "0570"};
  // Codes go by position, with or without visits on the line, and their order must match the visit
  // fields copied above.
  for (int n = 0; n < kRevenueLines; ++n) line[n].hha_revenue_code.assign(kRevenueCodes[n]);
}

// The message lines are rewritten on every call and after a clear, so a load error stays in
// view until the manager stops handing it.
void show_notice(ClaimBlock& block, const ClaimNotice& notice) {
  ClaimPanelValues& v = values_of(block);
  Text<78>* lines[] = {&v.notice_1, &v.notice_2, &v.notice_3};
  // There are three message lines, so a notice must not hold more than three entries.
  for (std::size_t i = 0; i < notice.size(); ++i) {
    if (notice[i].empty())
      std::memset(lines[i]->chars, 0, sizeof(lines[i]->chars));
    else
      lines[i]->assign(notice[i]);
  }
}

// Clearing the values wipes the message lines with them, so the notice has to be shown again
// afterwards. The cursor field is likewise set after the control area is zeroed, or it would be
// lost.
void clear_screen(ClaimCall& c) {
  ClaimBlock& block = c.screens.storage.claim;
  block.clear_values();
  std::memset(&block.control, 0, sizeof(block.control));
  block.control.set_cursor_field("claim_id");  // a new claim starts at its first field
  show_notice(block, c.notice);
}

// Esc has no action, so the caller's action word comes back unchanged. The window-closed row must
// stay and must end the conversation: converse_until_end turns a refused conversation into that
// key, and without the row it would loop for ever.
constexpr KeyBinding<ClaimCall> kClaimKeys[] = {
    {key::kAltS,
     [](ClaimCall& c) {
       c.action.assign("PMT");
       copy_to_claim(values_of(c.screens.storage.claim), c.claim);
     },
     true},
    {key::kAltX, [](ClaimCall& c) { c.action.assign("EXIT"); }, true},
    {key::kWindowClosed, [](ClaimCall& c) { c.action.assign("EXIT"); }, true},
    {key::kEsc, nullptr, true},
    {key::kAltC, clear_screen, false},
    {key::kAltH, [](ClaimCall& c) { HELP(c.screens); }, false},
};

// The claim screen's field for a claim field's data name: "hha_serv_thru_date" is
// "serv_thru_date", the first entry's "hha_hrg_input_code_1" is "hrg_input_code" and a revenue
// line's "hha_revenue_qty_cov_visits_3" is "visits_3".
std::string screen_field_of(std::string_view data_name) {
  constexpr std::string_view kLineFields[][2] = {{"hha_revenue_qty_cov_visits_", "visits_"},
                                                 {"hha_revenue_qty_outl_units_", "outl_units_"},
                                                 {"hha_revenue_earliest_date_", "earliest_date_"}};
  // Tested before the general "hha_" rule, since these names begin with it too. The line number is
  // kept: "hha_revenue_qty_outl_units_4" becomes "outl_units_4".
  for (const auto& [record, screen] : kLineFields)
    if (data_name.starts_with(record))
      return std::string(screen) + std::string(data_name.substr(record.size()));
  if (data_name.starts_with("hha_")) data_name.remove_prefix(4);
  if (data_name.ends_with("_1") && data_name.starts_with("hrg")) data_name.remove_suffix(2);
  // This first-entry field lacks the "hrg" prefix the rule above looks for, so its suffix is
  // removed by name.
  if (data_name == "med_review_indicator_1") data_name.remove_suffix(2);
  return std::string(data_name);
}

}  // namespace

void CLAIM(Screens& screens, ActionWord& action, ClaimRecord& claim, const ClaimNotice& notice,
           std::string_view cursor_field) {
  open_panel_file(screens.runtime);
  ClaimBlock& block = screens.storage.claim;
  block.prepare("CLAIM");  // the field-value area keeps the last claim typed
  // The caller passes a record field's name, which must be translated to the panel's; an empty
  // name requests no particular field.
  if (!cursor_field.empty()) block.control.set_cursor_field(screen_field_of(cursor_field));
  show_notice(block, notice);
  ClaimCall call{screens, action, claim, notice};
  converse_until_end<ClaimBlock, ClaimCall>(screens.runtime, block, "CLAIM", kClaimKeys, call);
  close_window_and_file(screens.runtime);
}

}  // namespace quorvelin
