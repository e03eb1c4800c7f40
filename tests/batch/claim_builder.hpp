#pragma once
// Claims for batch tests, built by field name from the start-up state.

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "records/claim_fields.hpp"

namespace quorvelin::testing {

class RecordBuilder {
 public:
  RecordBuilder() {
    std::memset(&claim_, 0, sizeof(claim_));
    init_claim_record(claim_);
  }
  // The characters of a field, blank-padded (text) or as given (numbers of full width).
  RecordBuilder& set(std::string_view name, std::string_view chars) {
    const ClaimField* field = find_claim_field(name);
    if (field == nullptr) throw std::invalid_argument(std::string(name));
    char* to = field->data(claim_);
    std::memset(to, field->kind == FieldKind::kText ? ' ' : '0', field->width);
    if (field->kind == FieldKind::kText)
      std::memcpy(to, chars.data(), std::min(chars.size(), field->width));
    else
      std::memcpy(to + field->width - std::min(chars.size(), field->width), chars.data(),
                  std::min(chars.size(), field->width));
    return *this;
  }
  const ClaimRecord& claim() const { return claim_; }
  std::string line() const {
    return std::string(reinterpret_cast<const char*>(&claim_), sizeof(claim_)) + "\n";
  }

 private:
  ClaimRecord claim_;
};

// A claim that varies with n, so that records of a file differ from each other.
inline RecordBuilder numbered_claim(int n) {
  RecordBuilder b;
  const std::string id = std::to_string(100000 + n);
  b.set("hha_claim_id", "C" + id)
      .set("hha_provider_id", "P" + id.substr(1))
      .set("hha_tob", n % 3 == 0 ? "322" : "329")
      .set("hha_cbsa", n % 2 ? "10180" : "99901")
      .set("hha_serv_from_date", "20170101")
      .set("hha_serv_thru_date", n % 5 == 0 ? "20150601" : "20170301")
      .set("hha_admit_date", "20170101")
      .set("hha_hrg_input_code_1", "1AFK1")
      .set("hha_hrg_no_of_days_1", std::to_string(n % 60))
      .set("hha_revenue_code_1", "0420")
      .set("hha_revenue_qty_cov_visits_1", std::to_string(n % 7))
      .set("hha_revenue_code_4", "0550")
      .set("hha_revenue_qty_cov_visits_4", std::to_string(n % 11))
      .set("hha_severity_letters", "ABCD, \"x")  // a comma and a quote travel through CSV
      .set("hha_hrg_output_code_1", n % 4 ? "" : "2BGL1");
  return b;
}

// The standard final claim of 2017 of the tests: bill type 329, area 10180, from 20170301
// through 20170429, admitted on the from date, a full episode with initial payment indicator
// 0, billed "1AFKS" for 60 days with review indicator 'N', timing '0', recode digit 1, letters
// "ABCDEFGH", the six revenue codes of the claim screen and 12 visits, 5 of them therapy visits.
inline RecordBuilder standard_claim_2017() {
  RecordBuilder b;
  b.set("hha_tob", "329")
      .set("hha_pep_indicator", "N")
      .set("hha_init_pay_indicator", "0")
      .set("hha_cbsa", "10180")
      .set("hha_serv_from_date", "20170301")
      .set("hha_serv_thru_date", "20170429")
      .set("hha_admit_date", "20170301")
      .set("hha_med_review_indicator_1", "N")
      .set("hha_hrg_input_code_1", "1AFKS")
      .set("hha_hrg_no_of_days_1", "060")
      .set("hha_episode_timing", "0")
      .set("hha_recode_digit", "1")
      .set("hha_severity_letters", "ABCDEFGH");
  const char* codes[] = {"0420", "0430", "0440", "0550", "0560", "0570"};
  const char* visits[] = {"003", "001", "001", "005", "001", "001"};
  for (int n = 0; n < 6; ++n) {
    b.set("hha_revenue_code_" + std::to_string(n + 1), codes[n]);
    b.set("hha_revenue_qty_cov_visits_" + std::to_string(n + 1), visits[n]);
  }
  return b;
}

}  // namespace quorvelin::testing
