#pragma once
// What must hold of a claim after the driver or the calculator has priced it, whatever bytes it
// and the tables carried.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "records/claim_fields.hpp"

namespace quorvelin::fuzz {

inline bool name_starts(const ClaimField& field, std::string_view prefix) {
  return std::string_view(field.name).starts_with(prefix);
}

// Amounts in dollars that the calculator computes and stores through a picture.
inline bool is_calculated_amount(const ClaimField& field) {
  return name_starts(field, "hha_hrg_pay_") || name_starts(field, "hha_revenue_cost_") ||
         name_starts(field, "hha_revenue_add_on_visit_amt_") ||
         field.name == "hha_outlier_payment" || field.name == "hha_total_payment" ||
         field.name == "hha_add_on_payment";
}

// The earliest dates of the lines that can carry the first-episode add-on: a missing one (zero
// or blank) comes back from the low-utilisation payment as zeros.
inline bool is_add_on_line_date(const ClaimField& field) {
  return field.name == "hha_revenue_earliest_date_1" ||
         field.name == "hha_revenue_earliest_date_3" || field.name == "hha_revenue_earliest_date_4";
}

// Input fields that pricing may still rewrite: the driver cleans the visit and unit counts and
// may recode the episode timing.
inline bool pricing_may_rewrite(const ClaimField& field) {
  return field.role == FieldRole::kOutput || name_starts(field, "hha_revenue_qty_cov_visits_") ||
         name_starts(field, "hha_revenue_qty_outl_units_") || field.name == "hha_episode_timing" ||
         is_add_on_line_date(field);
}

// What the checks ask of each field, worked out from the names once for the process: the
// checks run on every claim priced, and comparing names was most of their cost.
struct ClaimChecks {
  std::vector<const ClaimField*> output_block;  // reset to '0' before anything is written to it
  std::vector<const ClaimField*> add_on_dates;
  std::vector<const ClaimField*> calculated;
  const ClaimField* add_on = nullptr;
  // 0xFF on every byte that pricing may rewrite, 0 elsewhere.
  unsigned char rewritable[sizeof(ClaimRecord)] = {};
};

inline const ClaimChecks& claim_checks() {
  static const ClaimChecks* checks = [] {
    auto* c = new ClaimChecks;
    for (const ClaimField& field : claim_fields()) {
      if (field.name == "hha_rtc" || field.name == "hha_therapy_visits" ||
          field.name == "hha_total_visits" || field.name == "hha_outlier_payment" ||
          field.name == "hha_total_payment")
        c->output_block.push_back(&field);
      if (is_add_on_line_date(field)) c->add_on_dates.push_back(&field);
      if (is_calculated_amount(field)) c->calculated.push_back(&field);
      if (pricing_may_rewrite(field)) std::memset(c->rewritable + field.offset, 0xFF, field.width);
    }
    c->add_on = find_claim_field("hha_add_on_payment");
    return c;
  }();
  return *checks;
}

// `calculated`: the 2017 calculator ran on the claim, so every amount it owns was reset and
// stored by it.
inline void check_priced_claim(const ClaimRecord& before, const ClaimRecord& after,
                               bool calculated) {
  const ClaimChecks& checks = claim_checks();
  for (const ClaimField* field : checks.output_block)
    QUORVELIN_FUZZ_CHECK(all_digits(field->chars(after)),
                         "every field of the output block is digits",
                         field->name + " = " + shown(field->chars(after)));
  for (const ClaimField* field : checks.add_on_dates) {
    const std::string_view now = field->chars(after);
    if (now != field->chars(before))
      QUORVELIN_FUZZ_CHECK(
          now == "00000000", "a missing earliest date comes back as zeros",
          field->name + ": " + shown(field->chars(before)) + " became " + shown(now));
  }
  if (calculated) {
    for (const ClaimField* field : checks.calculated)
      QUORVELIN_FUZZ_CHECK(all_digits(field->chars(after)),
                           "every amount the calculator wrote is digits",
                           field->name + " = " + shown(field->chars(after)));
    QUORVELIN_FUZZ_CHECK(checks.add_on->chars(after) == "00000",
                         "the calculator hands back a zero add-on sum",
                         shown(checks.add_on->chars(after)));
  }
  // Outside what pricing may rewrite, the claim is byte for byte what it was: no other field,
  // no filler and nothing of the reserved identification was touched.
  const auto* was = reinterpret_cast<const unsigned char*>(&before);
  const auto* now = reinterpret_cast<const unsigned char*>(&after);
  for (std::size_t i = 0; i < sizeof(ClaimRecord); ++i)
    QUORVELIN_FUZZ_CHECK(((was[i] ^ now[i]) & ~checks.rewritable[i]) == 0,
                         "pricing writes only its own fields",
                         "byte " + std::to_string(i) + " changed");
}

}  // namespace quorvelin::fuzz
