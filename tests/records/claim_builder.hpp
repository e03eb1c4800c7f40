#pragma once
// Claims for the tests of every layer, and the benchmarks' generated claims, built and read
// field by field by name from the start-up state, so that no test writes a claim by offsets.

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "records/claim_fields.hpp"
#include "records/claim_record.hpp"
#include "records/decimal.hpp"

namespace quorvelin::testing {

inline const ClaimField& claim_field_named(std::string_view name) {
  const ClaimField* f = find_claim_field(name);
  if (f == nullptr) throw std::invalid_argument("no claim field " + std::string(name));
  return *f;
}

// The field's characters exactly as given, blank-padded on the right: also a number field,
// for claims as an operator might leave them.
inline void set_chars(ClaimRecord& claim, std::string_view name, std::string_view chars) {
  const ClaimField& f = claim_field_named(name);
  if (chars.size() > f.width)
    throw std::invalid_argument(std::string(name) + " is " + std::to_string(f.width) +
                                " characters, not \"" + std::string(chars) + "\"");
  std::memset(f.data(claim), ' ', f.width);
  std::memcpy(f.data(claim), chars.data(), chars.size());
}

// Writes `value` into the claim field `name`: text blank-padded on the right, a number of fewer
// digits zero-padded on the left; anything else must fill the field exactly.
inline void set_field(ClaimRecord& claim, std::string_view name, std::string_view value) {
  const ClaimField& f = claim_field_named(name);
  if (f.kind == FieldKind::kText || value.size() >= f.width) return set_chars(claim, name, value);
  std::string chars(f.width - value.size(), '0');
  chars += value;
  set_chars(claim, name, chars);
}

// A number field from its value with the field's decimals: "155.05" into a field of nine
// digits and two decimals is "000015505".
inline void set_value(ClaimRecord& claim, std::string_view name, std::string_view value) {
  const ClaimField& f = claim_field_named(name);
  if (f.kind != FieldKind::kNumber) return set_chars(claim, name, value);
  const Decimal d = Decimal::parse(value);
  if (d.scale() > f.scale) throw std::invalid_argument("too many decimals: " + std::string(value));
  std::string digits = d.rescaled_up(f.scale).to_string();
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  if (digits.size() > f.width) throw std::invalid_argument("too wide: " + std::string(value));
  set_field(claim, name, digits);
}

inline std::string field(const ClaimRecord& claim, std::string_view name) {
  return std::string(claim_field_named(name).chars(claim));
}

// "hha_revenue_code_3" for line 3 of "hha_revenue_code".
inline std::string line_field(std::string_view name, int n) {
  return std::string(name) + "_" + std::to_string(n);
}

// The claim's bytes as they stand, and the claim as a line of a record file.
inline std::string claim_bytes(const ClaimRecord& claim) {
  return std::string(reinterpret_cast<const char*>(&claim), sizeof(claim));
}
inline std::string record_line(const ClaimRecord& claim) {
  return claim_bytes(claim) + "\n";
}

inline constexpr std::array<std::string_view, 6> kRevenueCodes = {"0420", "0430", "0440",
                                                                  "0550", "0560", "0570"};

// A claim in the start-up state (zero bytes, then the record's initial values), changed field
// by field.
class ClaimBuilder {
 public:
  ClaimBuilder() {
    std::memset(&claim_, 0, sizeof(claim_));
    init_claim_record(claim_);
  }
  ClaimBuilder& set(std::string_view name, std::string_view value) {
    set_field(claim_, name, value);
    return *this;
  }
  ClaimBuilder& chars(std::string_view name, std::string_view value) {
    set_chars(claim_, name, value);
    return *this;
  }
  ClaimBuilder& value(std::string_view name, std::string_view decimal) {
    set_value(claim_, name, decimal);
    return *this;
  }
  // Covered visits of the six revenue lines.
  ClaimBuilder& visits(std::array<int, 6> per_line) {
    for (int n = 1; n <= 6; ++n)
      set(line_field("hha_revenue_qty_cov_visits", n), std::to_string(per_line[n - 1]));
    return *this;
  }
  const ClaimRecord& claim() const { return claim_; }
  // The claim as a line of a record file.
  std::string line() const { return record_line(claim_); }

 private:
  ClaimRecord claim_;
};

// The standard final claim of 2017 of the tests: bill type 329, area 10180, from 20170301
// through 20170429, admitted on the from date, a full episode with initial payment indicator
// 0, billed "1AFKS" for 60 days with review indicator 'N', timing '0', recode digit 1, letters
// "ABCDEFGH", the six revenue codes of the claim screen and 12 visits, 5 of them therapy visits.
// Built once and copied: files of a hundred thousand claims start from it.
inline ClaimBuilder standard_claim_2017() {
  static const ClaimBuilder standard = [] {
    ClaimBuilder b;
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
    for (int n = 1; n <= 6; ++n) b.set(line_field("hha_revenue_code", n), kRevenueCodes[n - 1]);
    return b.visits({3, 1, 1, 5, 1, 1});
  }();
  return standard;
}

// A claim that varies with n, so that records of a file differ from each other.
inline ClaimBuilder numbered_claim(int n) {
  ClaimBuilder b;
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

}  // namespace quorvelin::testing
