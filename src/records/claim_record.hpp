#pragma once
// The claim record: the one bill priced at a time, 650 bytes of fixed layout, shared by the
// screens, the driver, the calculator and the batch formats.

#include <cstddef>

#include "records/field_types.hpp"

namespace quorvelin {

inline constexpr int kCaseMixEntries = 6;
inline constexpr int kRevenueLines = 6;

// One case-mix group entry of the claim (29 bytes).
struct CaseMixEntry {
  Text<1> hha_med_review_indicator;
  Text<5> hha_hrg_input_code;
  Text<5> hha_hrg_output_code;
  Unsigned<3> hha_hrg_no_of_days;
  Unsigned<6, 4> hha_hrg_wgts;
  Unsigned<9, 2> hha_hrg_pay;
};

// One revenue line of the claim (47 bytes).
struct RevenueLine {
  Text<4> hha_revenue_code;
  Unsigned<3> hha_revenue_qty_cov_visits;
  Unsigned<5> hha_revenue_qty_outl_units;
  Unsigned<8> hha_revenue_earliest_date;
  Unsigned<9, 2> hha_revenue_doll_rate;
  Unsigned<9, 2> hha_revenue_cost;
  Unsigned<9, 2> hha_revenue_add_on_visit_amt;
};

// The output block, reset to '0' in all 30 positions as a unit.
struct ClaimOutputs {
  Unsigned<2> hha_rtc;
  Unsigned<5> hha_therapy_visits;
  Unsigned<5> hha_total_visits;
  Unsigned<9, 2> hha_outlier_payment;
  Unsigned<9, 2> hha_total_payment;

  void reset() { std::memset(this, '0', sizeof(*this)); }
};

struct ClaimRecord {
  Text<10> hha_reserved_id;
  Text<12> hha_claim_id;
  Text<6> hha_provider_id;
  Text<3> hha_tob;
  Text<1> hha_pep_indicator;
  Unsigned<3> hha_pep_days;
  Text<1> hha_init_pay_indicator;
  Filler<9> filler_36;
  Text<5> hha_cbsa;
  Filler<2> filler_50;
  Text<8> hha_serv_from_date;
  Text<8> hha_serv_thru_date;
  Text<8> hha_admit_date;
  CaseMixEntry hha_hrg_data[kCaseMixEntries];
  RevenueLine hha_revenue_data[kRevenueLines];
  ClaimOutputs hha_outputs;
  Unsigned<5, 2> hha_add_on_payment;
  Text<1> hha_add_on_source_code;
  Text<1> hha_episode_timing;
  Unsigned<1> hha_recode_digit;
  Text<1> hha_severity_letters[8];
  Unsigned<10, 2> hha_agency_outlier_paid;
  Unsigned<11, 2> hha_agency_payment_total;
  Filler<51> filler_599;

  // Shorthand for the return code, which every step reads.
  Unsigned<2>& rtc() { return hha_outputs.hha_rtc; }
  const Unsigned<2>& rtc() const { return hha_outputs.hha_rtc; }
  bool rtc_is(const char* code) const { return std::memcmp(rtc().digits, code, 2) == 0; }
  void set_rtc(const char* code) { std::memcpy(rtc().digits, code, 2); }
};

static_assert(sizeof(CaseMixEntry) == 29);
static_assert(sizeof(RevenueLine) == 47);
static_assert(sizeof(ClaimOutputs) == 30);
static_assert(sizeof(ClaimRecord) == 650);
static_assert(offsetof(ClaimRecord, hha_cbsa) == 45);
static_assert(offsetof(ClaimRecord, hha_serv_from_date) == 52);
static_assert(offsetof(ClaimRecord, hha_hrg_data) == 76);
static_assert(offsetof(ClaimRecord, hha_revenue_data) == 250);
static_assert(offsetof(ClaimRecord, hha_outputs) == 532);
static_assert(offsetof(ClaimRecord, hha_add_on_payment) == 562);
static_assert(offsetof(ClaimRecord, hha_recode_digit) == 569);
static_assert(offsetof(ClaimRecord, hha_agency_outlier_paid) == 578);
static_assert(offsetof(ClaimRecord, hha_agency_payment_total) == 588);
static_assert(offsetof(ClaimRecord, filler_599) == 599);

// Start-up state of the record: text fields blanks, decimal fields zeros, fillers untouched
// (they hold zero bytes from program start).
void init_claim_record(ClaimRecord& claim);

}  // namespace quorvelin
