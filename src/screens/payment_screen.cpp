#include <algorithm>
#include <cstring>
#include <ctime>

#include "screens/conversation.hpp"
#include "screens/panel_text.hpp"
#include "screens/panel_values.hpp"
#include "screens/payment_file.hpp"
#include "screens/screens.hpp"
#include "screens/text_wrap.hpp"

namespace quorvelin {
namespace {

struct PaymentCall {
  Screens& screens;
  ActionWord& action;
  const ClaimRecord& claim;
  const PaymentView& view;
  bool ends_now = false;  // the details view ended the run
};

PaymentPanelValues& values_of(PaymentBlock& block) {
  static_assert(sizeof(PaymentPanelValues) == sizeof(block.values));
  return *reinterpret_cast<PaymentPanelValues*>(block.values);
}

template <typename Field>
void clear(Field& field) {
  std::memset(&field, 0, sizeof(field));
}

// Copies `width` characters from position `from` (counted from 1) of the source.
template <typename To, typename From>
void copy_part(To& to, const From& from, std::size_t from_position) {
  std::memcpy(&to, reinterpret_cast<const char*>(&from) + from_position - 1, sizeof(To));
}

// Positions 4 to 9 of a nine-digit amount: its last six digits, at most 9999.99 dollars.
void copy_last_six(Text<6>& to, const Unsigned<9, 2>& from) {
  copy_part(to, from, 4);
  force_last_char(to);
}

void fill_fields(PaymentPanelValues& v, const ClaimRecord& c, const HoldCbsaRecord& hold,
                 const Text<80>& message) {
  copy_chars(v.return_message, message);
  copy_digits(v.rtc, c.hha_outputs.hha_rtc);
  copy_chars(v.serv_from_date, c.hha_serv_from_date);
  copy_chars(v.cbsa, c.hha_cbsa);
  copy_chars(v.serv_thru_date, c.hha_serv_thru_date);
  copy_chars(v.provider_id, c.hha_provider_id);
  copy_chars(v.admit_date, c.hha_admit_date);
  copy_digits(v.wage_index, hold.hold_cbsa_wageind);
  copy_part(v.claim_id, c.hha_claim_id, 1);
  copy_chars(v.init_pay_indicator, c.hha_init_pay_indicator);
  std::memcpy(v.tob.chars, c.hha_tob.chars, 3);
  std::memcpy(v.tob.chars + 3, "  ", 2);
  copy_chars(v.pep_indicator, c.hha_pep_indicator);
  copy_chars(v.episode_timing, c.hha_episode_timing);
  v.recode_digit.chars[0] = c.hha_recode_digit.digits[0];
  std::memcpy(v.recode_digit.chars + 1, "  ", 2);
  copy_chars(v.add_on_source_code, c.hha_add_on_source_code);
  std::memcpy(v.severity_letters.chars, c.hha_severity_letters, 8);

  const CaseMixEntry& hrg = c.hha_hrg_data[0];
  copy_chars(v.med_review_indicator, hrg.hha_med_review_indicator);
  copy_part(v.hrg_no_of_days, hrg.hha_hrg_no_of_days, 2);
  force_last_char(v.hrg_no_of_days);
  copy_chars(v.hrg_input_code, hrg.hha_hrg_input_code);
  copy_chars(v.hrg_output_code, hrg.hha_hrg_output_code);
  copy_digits(v.hrg_wgts, hrg.hha_hrg_wgts);
  copy_digits(v.hrg_pay, hrg.hha_hrg_pay);

  const RevenueLine* l = c.hha_revenue_data;
  copy_digits(v.earliest_date_1, l[0].hha_revenue_earliest_date);
  copy_digits(v.visits_1, l[0].hha_revenue_qty_cov_visits);
  copy_digits(v.outl_units_1, l[0].hha_revenue_qty_outl_units);
  copy_last_six(v.rate_1, l[0].hha_revenue_doll_rate);
  copy_last_six(v.add_on_1, l[0].hha_revenue_add_on_visit_amt);
  copy_digits(v.cost_1, l[0].hha_revenue_cost);
  copy_digits(v.visits_2, l[1].hha_revenue_qty_cov_visits);
  copy_digits(v.outl_units_2, l[1].hha_revenue_qty_outl_units);
  copy_last_six(v.rate_2, l[1].hha_revenue_doll_rate);
  copy_digits(v.cost_2, l[1].hha_revenue_cost);
  copy_last_six(v.add_on_3, l[2].hha_revenue_add_on_visit_amt);
  copy_digits(v.visits_3, l[2].hha_revenue_qty_cov_visits);
  copy_last_six(v.rate_3, l[2].hha_revenue_doll_rate);
  copy_digits(v.cost_3, l[2].hha_revenue_cost);
  copy_digits(v.earliest_date_3, l[2].hha_revenue_earliest_date);
  copy_digits(v.outl_units_3, l[2].hha_revenue_qty_outl_units);
  copy_digits(v.earliest_date_4, l[3].hha_revenue_earliest_date);
  copy_digits(v.visits_4, l[3].hha_revenue_qty_cov_visits);
  copy_digits(v.outl_units_4, l[3].hha_revenue_qty_outl_units);
  copy_last_six(v.rate_4, l[3].hha_revenue_doll_rate);
  copy_last_six(v.add_on_4, l[3].hha_revenue_add_on_visit_amt);
  copy_digits(v.cost_4, l[3].hha_revenue_cost);
  copy_digits(v.visits_5, l[4].hha_revenue_qty_cov_visits);
  copy_digits(v.outl_units_5, l[4].hha_revenue_qty_outl_units);
  copy_last_six(v.rate_5, l[4].hha_revenue_doll_rate);
  copy_digits(v.cost_5, l[4].hha_revenue_cost);
  copy_digits(v.visits_6, l[5].hha_revenue_qty_cov_visits);
  copy_digits(v.outl_units_6, l[5].hha_revenue_qty_outl_units);
  copy_last_six(v.rate_6, l[5].hha_revenue_doll_rate);
  copy_digits(v.cost_6, l[5].hha_revenue_cost);

  copy_part(v.therapy_visits, c.hha_outputs.hha_therapy_visits, 3);
  force_last_char(v.therapy_visits);
  copy_digits(v.total_payment, c.hha_outputs.hha_total_payment);
  copy_part(v.total_visits, c.hha_outputs.hha_total_visits, 3);
  force_last_char(v.total_visits);
  copy_digits(v.outlier_payment, c.hha_outputs.hha_outlier_payment);
}

bool left_empty(std::string_view typed) {
  return typed.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
}

// A field the operator left empty on the claim screen is shown empty here too, not as the
// zero the digit rule makes of it; the claim screen's fields and these share their names.
void blank_what_was_left_empty(PaymentBlock& block, const ClaimBlock& claim_screen) {
  for (const ScreenField& typed : claim_panel_fields()) {
    if (!typed.input ||
        !left_empty(std::string_view(claim_screen.values + typed.offset, typed.width)))
      continue;
    for (const ScreenField& shown : payment_panel_fields())
      if (std::string_view(shown.name) == typed.name)
        std::memset(block.values + shown.offset, 0, shown.width);
  }
}

// The message over the three message lines, and after it the lines naming a table that
// failed to load, which keep their own lines; a message longer than the rows left to it ends
// in "...". The first line is the return-code message itself, exactly.
// Returns the rows it filled.
std::size_t show_message_lines(PaymentPanelValues& v, std::string_view message,
                               const std::vector<std::string>& table_notice) {
  constexpr std::size_t kRows = 3;
  constexpr std::size_t kWidth = sizeof(v.message_2.chars);
  const std::size_t notice_rows = std::min(table_notice.size(), kRows - 1);
  std::vector<std::string> lines;
  if (message.size() <= sizeof(v.return_message.chars)) {
    lines.emplace_back(message);
  } else {
    lines = wrap_text(std::string(message), kWidth);
  }
  const std::size_t message_rows = kRows - notice_rows;
  if (lines.size() > message_rows) {
    lines.resize(message_rows);
    lines.back() = lines.back().substr(0, kWidth - 3) + "...";
  }
  // The table notice follows the message's own lines.
  if (notice_rows > 0) lines.resize(message_rows);
  lines.insert(lines.end(), table_notice.begin(), table_notice.begin() + notice_rows);
  const std::size_t used = lines.size();
  lines.resize(kRows);
  v.return_message.assign(lines[0]);
  v.message_2.assign(lines[1]);
  v.message_3.assign(lines[2]);
  return used;
}

// The problems of the typed fields under the return code, packed into the lines the message
// leaves free and the save lines (until Alt+P writes there); what does not fit is named and
// the details view lists it all.
void show_problems(PaymentPanelValues& v, std::span<const FieldProblem> problems,
                   std::size_t message_rows_used) {
  if (problems.empty()) return;
  std::vector<Text<78>*> lines;
  if (message_rows_used <= 1) lines.push_back(&v.message_2);
  if (message_rows_used <= 2) lines.push_back(&v.message_3);
  lines.push_back(&v.save_notice_1);
  lines.push_back(&v.save_notice_2);
  constexpr std::size_t kWidth = sizeof(v.message_2.chars);
  const std::string count = std::to_string(problems.size());
  std::vector<std::string> packed{
      (problems.size() == 1 ? std::string("1 problem") : count + " problems") +
      " in the typed fields:"};
  for (const FieldProblem& p : problems) {
    const std::string item = " " + std::string(p.message()) + ";";
    if (packed.back().size() + item.size() <= kWidth)
      packed.back() += item;
    else
      packed.push_back(item.substr(1));
  }
  packed.back().pop_back();  // the last ';'
  if (packed.size() > lines.size()) {
    packed.resize(lines.size());
    const std::string more = " ... Alt+D lists them all.";
    std::string& last = packed.back();
    if (last.size() + more.size() > kWidth) last.resize(kWidth - more.size());
    last += more;
  }
  for (std::size_t i = 0; i < packed.size(); ++i) lines[i]->assign(packed[i]);
}

// Alt+P: the screen as it stands and the details view, as plain text in a new file.
void save_payment(PaymentCall& c) {
  PaymentBlock& block = c.screens.storage.payment;
  PaymentPanelValues& v = values_of(block);
  clear(v.save_notice_1);
  clear(v.save_notice_2);
  std::string text;
  const PanelFile& panels = c.screens.runtime.panels;
  if (const PanelDef* pmt = panels.find("PMT"))
    for (const std::string& row : panel_text_rows(*pmt, block.values)) text += row + "\n";
  const PanelDef* details = panels.find("DETAILS");
  text += "\n" + (details ? details->title : std::string()) + "\n\n";
  for (const std::string& line : payment_detail_file_lines(c.claim, c.view)) text += line + "\n";

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string stem = payment_file_stem(c.claim.hha_claim_id.view().substr(0, 11), local);
  const PaymentFileResult result = save_payment_file(c.screens.save_folder, stem, text);
  // The message wraps as the load messages do, the path after it; a path too long for what
  // is left of the two lines keeps its end, the file's name.
  constexpr std::size_t kWidth = sizeof(v.save_notice_2.chars);
  std::vector<std::string> lines = wrap_text(result.message + " " + result.path, kWidth);
  if (lines.size() > 2) {
    lines = wrap_text(result.message, kWidth);
    std::string last = lines.size() > 1 ? lines[1] + " " : std::string();
    const std::size_t room = kWidth > last.size() + 6 ? kWidth - last.size() : 6;
    last += result.path.size() <= room
                ? result.path
                : "..." + result.path.substr(result.path.size() - (room - 3));
    lines.resize(1);
    lines.push_back(last);
  }
  lines.resize(2);
  v.save_notice_1.assign(lines[0]);
  v.save_notice_2.assign(lines[1]);
}

// The details view's Alt+P saves as the payment screen's does; its Alt+X and a closed window
// end the run from here.
void show_details(PaymentCall& c) {
  const int ended_by = show_payment_details(c.screens, c.claim, c.view);
  if (ended_by == key::kAltP) save_payment(c);
  if (ended_by == key::kAltX || ended_by == key::kWindowClosed) {
    c.action.assign("EXIT");
    c.ends_now = true;
  }
}

constexpr KeyBinding<PaymentCall> kPaymentKeys[] = {
    {key::kAltE, [](PaymentCall& c) { c.action.assign("CLAIM"); }, true},
    {key::kAltX, [](PaymentCall& c) { c.action.assign("EXIT"); }, true},
    {key::kWindowClosed, [](PaymentCall& c) { c.action.assign("EXIT"); }, true},
    {key::kEsc, nullptr, true},
    {key::kAltH, [](PaymentCall& c) { HELP(c.screens); }, false},
    {key::kEnter, nullptr, false},
    {key::kAltP, save_payment, false},
    {key::kAltD, show_details, false},
};

}  // namespace

void PMT(Screens& screens, ActionWord& action, const ClaimRecord& claim,
         const HoldCbsaRecord& hold_cbsa, const Text<80>& return_message, const PaymentView& view) {
  open_panel_file(screens.runtime);
  PaymentBlock& block = screens.storage.payment;
  block.prepare("PMT");
  block.clear_values();
  PaymentPanelValues& values = values_of(block);
  fill_fields(values, claim, hold_cbsa, return_message);
  if (view.result != nullptr) {
    const std::size_t rows = show_message_lines(values, view.result->message, view.table_notice);
    show_problems(values, view.problems(), rows);
    // No calculator set the return code of a claim it could not be called for: the record's
    // code is the driver's reset, not this claim's.
    if (view.result->status == PricingStatus::kNotPriced) clear(values.rtc);
  }
  blank_what_was_left_empty(block, screens.storage.claim);
  PaymentCall call{screens, action, claim, view};
  converse_until_end<PaymentBlock, PaymentCall>(screens.runtime, block, "PMT", kPaymentKeys, call);
  close_window_and_file(screens.runtime);
}

}  // namespace quorvelin
