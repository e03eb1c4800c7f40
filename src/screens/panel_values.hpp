/*
 * Fixes, character by character, where each panel field lies in the value area of its panel. Each
 * struct is an overlay: its members are plain character runs without padding, so a block's values
 * can be viewed through it, as the payment details screen does with DetailsPanelValues. The
 * static_asserts pin the named members of the claim and payment panels to absolute offsets, and a
 * change that would shift a field stops the build. ScreenField carries the same places as data,
 * for code that works by field name.
 */
#pragma once
// Field-value areas of the panels, laid out once: each screen reads and fills its fields by
// these names, and the panel file must place its fields of the same names at the same offsets.

#include <cstddef>
#include <span>

#include "records/field_types.hpp"

namespace quorvelin {

// CLAIM (1025 characters). The notice lines carry load errors for the operator.
struct ClaimPanelValues {
  Text<78> notice_1;
  Text<78> notice_2;
  // The number in a gap's name is the offset where it starts, counted from 0: the two notices fill
  // 0 to 155, so this gap starts at 156 and ends before provider_id at 178. When a field next to a
  // gap changes width, the gap must change by the opposite amount and its name may need to follow.
  Filler<22> gap_156;
  Text<6> provider_id;
  Filler<18> gap_184;
  Text<8> serv_from_date;
  Filler<18> gap_210;
  Text<8> serv_thru_date;
  Filler<18> gap_236;
  Text<11> claim_id;
  Filler<18> gap_265;
  Text<8> admit_date;
  Filler<18> gap_291;
  Text<5> cbsa;
  // Follows cbsa with no gap between them: 309 + 5 = 314. A cbsa value written one character too
  // long would land here.
  Text<1> pep_indicator;
  Filler<36> gap_315;
  // Three characters here, five on the payment panel, so the value cannot be copied across as a
  // block of equal size.
  Text<3> tob;
  Filler<22> gap_354;
  Text<1> init_pay_indicator;
  Filler<30> gap_377;
  Text<1> add_on_source_code;
  Filler<25> gap_408;
  Text<1> episode_timing;
  Filler<25> gap_434;
  // One character here, three on the payment panel.
  Text<1> recode_digit;
  Filler<40> gap_460;
  Text<8> severity_letters;
  Text<1> med_review_indicator;
  Filler<18> gap_509;
  Text<2> hrg_no_of_days;
  Filler<40> gap_529;
  Text<5> hrg_input_code;
  // Stands apart from the first two notices, at 574, so the three cannot be filled as one run of
  // text.
  Text<78> notice_3;
  Filler<53> gap_652;
  Text<3> visits_1;
  Text<8> earliest_date_1;
  Text<3> outl_units_1;
  Filler<50> gap_719;
  Text<3> visits_2;
  Text<3> outl_units_2;
  Filler<60> gap_775;
  Text<8> earliest_date_3;
  Text<3> visits_3;
  Text<3> outl_units_3;
  Filler<50> gap_849;
  Text<8> earliest_date_4;
  Text<3> visits_4;
  Text<3> outl_units_4;
  Filler<50> gap_913;
  Text<3> visits_5;
  Text<3> outl_units_5;
  Filler<50> gap_969;
  Text<3> visits_6;
  Text<3> outl_units_6;
};
// The last field starts at 1022 and takes 3 characters, which gives 1025 with no filler at the
// end.
static_assert(sizeof(ClaimPanelValues) == 1025);
// Every named member is checked, so the first failing line shows where a shift begins. If
// provider_id grew to 7 characters and gap_184 stayed at 18, serv_from_date would move from 202 to
// 203 and all later checks would fail too.
static_assert(offsetof(ClaimPanelValues, notice_1) == 0);
static_assert(offsetof(ClaimPanelValues, notice_2) == 78);
static_assert(offsetof(ClaimPanelValues, provider_id) == 178);
static_assert(offsetof(ClaimPanelValues, serv_from_date) == 202);
static_assert(offsetof(ClaimPanelValues, serv_thru_date) == 228);
static_assert(offsetof(ClaimPanelValues, claim_id) == 254);
static_assert(offsetof(ClaimPanelValues, admit_date) == 283);
static_assert(offsetof(ClaimPanelValues, cbsa) == 309);
static_assert(offsetof(ClaimPanelValues, pep_indicator) == 314);
static_assert(offsetof(ClaimPanelValues, tob) == 351);
static_assert(offsetof(ClaimPanelValues, init_pay_indicator) == 376);
static_assert(offsetof(ClaimPanelValues, add_on_source_code) == 407);
static_assert(offsetof(ClaimPanelValues, episode_timing) == 433);
static_assert(offsetof(ClaimPanelValues, recode_digit) == 459);
static_assert(offsetof(ClaimPanelValues, severity_letters) == 500);
static_assert(offsetof(ClaimPanelValues, med_review_indicator) == 508);
static_assert(offsetof(ClaimPanelValues, hrg_no_of_days) == 527);
static_assert(offsetof(ClaimPanelValues, hrg_input_code) == 569);
static_assert(offsetof(ClaimPanelValues, notice_3) == 574);
static_assert(offsetof(ClaimPanelValues, visits_1) == 705);
static_assert(offsetof(ClaimPanelValues, earliest_date_1) == 708);
static_assert(offsetof(ClaimPanelValues, outl_units_1) == 716);
static_assert(offsetof(ClaimPanelValues, visits_2) == 769);
static_assert(offsetof(ClaimPanelValues, outl_units_2) == 772);
static_assert(offsetof(ClaimPanelValues, earliest_date_3) == 835);
static_assert(offsetof(ClaimPanelValues, visits_3) == 843);
static_assert(offsetof(ClaimPanelValues, outl_units_3) == 846);
static_assert(offsetof(ClaimPanelValues, earliest_date_4) == 899);
static_assert(offsetof(ClaimPanelValues, visits_4) == 907);
static_assert(offsetof(ClaimPanelValues, outl_units_4) == 910);
static_assert(offsetof(ClaimPanelValues, visits_5) == 963);
static_assert(offsetof(ClaimPanelValues, outl_units_5) == 966);
static_assert(offsetof(ClaimPanelValues, visits_6) == 1019);
static_assert(offsetof(ClaimPanelValues, outl_units_6) == 1022);

// PMT (1874 characters).
struct PaymentPanelValues {
  // A message longer than its line goes on over message_2 and message_3.
  Text<78> message_2;
  Text<78> message_3;
  Filler<59> gap_156;
  // Two characters wider than the message and notice lines, which have 78.
  Text<80> return_message;
  Text<2> rtc;
  Filler<3> gap_297;
  // Where Alt+P saved the payment, or why it could not.
  Text<78> save_notice_2;
  Filler<19> gap_378;
  Text<8> serv_from_date;
  Filler<54> gap_405;
  Text<5> cbsa;
  Text<8> serv_thru_date;
  Filler<18> gap_472;
  Text<6> provider_id;
  Filler<18> gap_496;
  Text<8> admit_date;
  Text<6> wage_index;
  Filler<36> gap_528;
  Text<11> claim_id;
  Text<1> init_pay_indicator;
  Filler<18> gap_576;
  // Wider than the three characters of the claim panel's tob.
  Text<5> tob;
  Filler<48> gap_599;
  Text<1> pep_indicator;
  Text<1> episode_timing;
  // Takes three characters, against one on the claim panel.
  Text<3> recode_digit;
  Filler<30> gap_652;
  Text<1> add_on_source_code;
  Filler<108> gap_683;
  Text<8> severity_letters;
  Text<1> med_review_indicator;
  Filler<18> gap_800;
  Text<2> hrg_no_of_days;
  Filler<40> gap_820;
  Text<5> hrg_input_code;
  Filler<40> gap_865;
  Text<5> hrg_output_code;
  Filler<50> gap_910;
  Text<6> hrg_wgts;
  Filler<50> gap_966;
  Text<9> hrg_pay;
  Filler<185> gap_1025;
  Text<8> earliest_date_1;
  Text<3> visits_1;
  // The units have five characters on this panel and three on the claim panel, for all six lines.
  Text<5> outl_units_1;
  Text<6> rate_1;
  Text<6> add_on_1;
  Text<9> cost_1;
  Filler<50> gap_1247;
  Text<3> visits_2;
  Text<5> outl_units_2;
  Text<6> rate_2;
  Text<9> cost_2;
  Text<6> add_on_3;
  Filler<60> gap_1326;
  Text<3> visits_3;
  Text<6> rate_3;
  Text<9> cost_3;
  Text<8> earliest_date_3;
  Text<5> outl_units_3;
  Filler<50> gap_1417;
  Text<8> earliest_date_4;
  Text<3> visits_4;
  Text<5> outl_units_4;
  Text<6> rate_4;
  Text<6> add_on_4;
  Text<9> cost_4;
  Filler<50> gap_1504;
  Text<3> visits_5;
  Text<5> outl_units_5;
  Text<6> rate_5;
  Text<9> cost_5;
  Filler<50> gap_1577;
  Text<3> visits_6;
  Text<5> outl_units_6;
  Text<6> rate_6;
  Text<9> cost_6;
  Text<3> therapy_visits;
  Text<9> total_payment;
  Filler<100> gap_1662;
  Text<3> total_visits;
  Text<9> outlier_payment;
  // Lies at 1774, far behind save_notice_2 at 300, so a notice that needs both must be split and
  // written in two steps.
  Text<78> save_notice_1;
  // Filler that ends the area: 1852 + 22 = 1874. It holds no field, yet it counts in the size of
  // the struct.
  Filler<22> gap_1852;
};
// The size includes the closing filler, so it also catches a change behind the last field, which
// the offset checks cannot see.
static_assert(sizeof(PaymentPanelValues) == 1874);
// These checks cover each named member as on the claim panel, but not in strict order of offset:
// save_notice_1 is checked near the top although it lies near the end.
static_assert(offsetof(PaymentPanelValues, message_2) == 0);
static_assert(offsetof(PaymentPanelValues, message_3) == 78);
static_assert(offsetof(PaymentPanelValues, return_message) == 215);
static_assert(offsetof(PaymentPanelValues, save_notice_2) == 300);
static_assert(offsetof(PaymentPanelValues, save_notice_1) == 1774);
static_assert(offsetof(PaymentPanelValues, rtc) == 295);
static_assert(offsetof(PaymentPanelValues, serv_from_date) == 397);
static_assert(offsetof(PaymentPanelValues, cbsa) == 459);
static_assert(offsetof(PaymentPanelValues, serv_thru_date) == 464);
static_assert(offsetof(PaymentPanelValues, provider_id) == 490);
static_assert(offsetof(PaymentPanelValues, admit_date) == 514);
static_assert(offsetof(PaymentPanelValues, wage_index) == 522);
static_assert(offsetof(PaymentPanelValues, claim_id) == 564);
static_assert(offsetof(PaymentPanelValues, init_pay_indicator) == 575);
static_assert(offsetof(PaymentPanelValues, tob) == 594);
static_assert(offsetof(PaymentPanelValues, pep_indicator) == 647);
static_assert(offsetof(PaymentPanelValues, episode_timing) == 648);
static_assert(offsetof(PaymentPanelValues, recode_digit) == 649);
static_assert(offsetof(PaymentPanelValues, add_on_source_code) == 682);
static_assert(offsetof(PaymentPanelValues, severity_letters) == 791);
static_assert(offsetof(PaymentPanelValues, med_review_indicator) == 799);
static_assert(offsetof(PaymentPanelValues, hrg_no_of_days) == 818);
static_assert(offsetof(PaymentPanelValues, hrg_input_code) == 860);
static_assert(offsetof(PaymentPanelValues, hrg_output_code) == 905);
static_assert(offsetof(PaymentPanelValues, hrg_wgts) == 960);
static_assert(offsetof(PaymentPanelValues, hrg_pay) == 1016);
static_assert(offsetof(PaymentPanelValues, earliest_date_1) == 1210);
static_assert(offsetof(PaymentPanelValues, visits_1) == 1218);
static_assert(offsetof(PaymentPanelValues, outl_units_1) == 1221);
static_assert(offsetof(PaymentPanelValues, rate_1) == 1226);
static_assert(offsetof(PaymentPanelValues, add_on_1) == 1232);
static_assert(offsetof(PaymentPanelValues, cost_1) == 1238);
static_assert(offsetof(PaymentPanelValues, visits_2) == 1297);
static_assert(offsetof(PaymentPanelValues, outl_units_2) == 1300);
static_assert(offsetof(PaymentPanelValues, rate_2) == 1305);
static_assert(offsetof(PaymentPanelValues, cost_2) == 1311);
static_assert(offsetof(PaymentPanelValues, add_on_3) == 1320);
static_assert(offsetof(PaymentPanelValues, visits_3) == 1386);
static_assert(offsetof(PaymentPanelValues, rate_3) == 1389);
static_assert(offsetof(PaymentPanelValues, cost_3) == 1395);
static_assert(offsetof(PaymentPanelValues, earliest_date_3) == 1404);
static_assert(offsetof(PaymentPanelValues, outl_units_3) == 1412);
static_assert(offsetof(PaymentPanelValues, earliest_date_4) == 1467);
static_assert(offsetof(PaymentPanelValues, visits_4) == 1475);
static_assert(offsetof(PaymentPanelValues, outl_units_4) == 1478);
static_assert(offsetof(PaymentPanelValues, rate_4) == 1483);
static_assert(offsetof(PaymentPanelValues, add_on_4) == 1489);
static_assert(offsetof(PaymentPanelValues, cost_4) == 1495);
static_assert(offsetof(PaymentPanelValues, visits_5) == 1554);
static_assert(offsetof(PaymentPanelValues, outl_units_5) == 1557);
static_assert(offsetof(PaymentPanelValues, rate_5) == 1562);
static_assert(offsetof(PaymentPanelValues, cost_5) == 1568);
static_assert(offsetof(PaymentPanelValues, visits_6) == 1627);
static_assert(offsetof(PaymentPanelValues, outl_units_6) == 1630);
static_assert(offsetof(PaymentPanelValues, rate_6) == 1635);
static_assert(offsetof(PaymentPanelValues, cost_6) == 1641);
static_assert(offsetof(PaymentPanelValues, therapy_visits) == 1650);
static_assert(offsetof(PaymentPanelValues, total_payment) == 1653);
static_assert(offsetof(PaymentPanelValues, total_visits) == 1762);
static_assert(offsetof(PaymentPanelValues, outlier_payment) == 1765);

// DETAILS (18 lines of 76 characters): how the payment was computed.
inline constexpr std::size_t kDetailLines = 18;
// Also the width to which the payment details are wrapped, so changing it changes both the layout
// and the line breaks.
inline constexpr std::size_t kDetailWidth = 76;
// Lines follow each other without gaps, 18 * 76 = 1368 characters in all.
struct DetailsPanelValues {
  Text<kDetailWidth> lines[kDetailLines];
};
// Proves that there is no padding, so line i starts at i * kDetailWidth, the offset that
// details_panel_fields computes.
static_assert(sizeof(DetailsPanelValues) == kDetailLines * kDetailWidth);

// A field a screen reads or fills: its name in the panel file, place and whether the operator
// types into it.
struct ScreenField {
  // Not owned: it points to a literal for the claim and payment panels and into a static table for
  // the details panel.
  const char* name;
  // Counted from 0 at the start of the panel's value area.
  std::size_t offset;
  // In characters, with no room for a closing null.
  std::size_t width;
  bool input;
};

std::span<const ScreenField> claim_panel_fields();
std::span<const ScreenField> payment_panel_fields();
std::span<const ScreenField> details_panel_fields();

}  // namespace quorvelin
