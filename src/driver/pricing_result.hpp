#pragma once
// What one pricing gave: the claim as it stands after the driver call, what became of it and
// why, the message beside it, the wage-index row and the trace. Every front end renders this
// value and works out nothing of its own. It refers to the pricer's areas and holds only
// small fixed fields, so pricing a claim allocates nothing; it lasts until the pricer prices
// the next claim.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "calculator/pricing_trace.hpp"
#include "driver/hhdrv170.hpp"
#include "records/claim_record.hpp"
#include "records/reference_tables.hpp"
#include "records/return_codes.hpp"

namespace quorvelin {

// A problem found in one typed field of the claim: it changes no price and no return code.
struct FieldProblem {
  std::string_view field;  // the claim field's data name, "hha_serv_thru_date"
  std::array<char, 96> text{};
  std::size_t length = 0;

  std::string_view message() const { return {text.data(), length}; }
};

// The problems of one claim, in a fixed room; past its capacity further ones are counted
// only, so a claim never costs an allocation.
class FieldProblems {
 public:
  static constexpr std::size_t kCapacity = 24;

  void clear() {
    count_ = 0;
    dropped_ = 0;
  }
  // Keeps `message` (cut at the room of one text) for `field`.
  void add(std::string_view field, std::string_view message) {
    if (count_ == kCapacity) {
      ++dropped_;
      return;
    }
    FieldProblem& p = items_[count_++];
    p.field = field;
    p.length = message.copy(p.text.data(), p.text.size());
  }
  std::span<const FieldProblem> items() const { return {items_.data(), count_}; }
  std::size_t dropped() const { return dropped_; }

 private:
  std::array<FieldProblem, kCapacity> items_{};
  std::size_t count_ = 0;
  std::size_t dropped_ = 0;
};

struct PricingResult {
  const ClaimRecord* claim = nullptr;
  // The wage-index row the claim was priced with (reset to zeros when none was found).
  const HoldCbsaRecord* wage_index_row = nullptr;
  // The intermediate amounts, when asked for and a calculator of the program made them; else
  // null.
  const PricingTrace* trace = nullptr;
  PricingStatus status = PricingStatus::kNotPriced;
  // The return code's message, or why the claim's calculator could not be called.
  std::string_view message;
  // The calculator the claim was routed to, also when it could not be called; empty when the
  // driver's checks stopped the claim before any calculator.
  std::string_view calculator;
  // Why the routed calculator could not be called (module missing, refused, failed); empty
  // when it was called or none was routed to.
  std::string_view failure;
  const FieldProblems* problems = nullptr;

  const Unsigned<2>& rtc() const { return claim->rtc(); }
  // The return code's entry, or nullptr for a code the table does not hold.
  const ReturnCode* return_code() const { return find_return_code(rtc()); }
  // The payment the record states; a claim not priced has none of its own.
  const Unsigned<9, 2>& total_payment() const { return claim->hha_outputs.hha_total_payment; }
};

// The result of one driver call on `claim`: the status from the return code, or not priced
// when the routed calculator could not be called (its message is then kept in
// `not_priced_text`, which must outlive the result). `trace` is kept only when a calculator of
// the program made it.
PricingResult pricing_result_of(const ClaimRecord& claim, const HoldCbsaRecord& wage_index_row,
                                const PricingTrace* trace, const DriverOutcome& outcome,
                                std::string& not_priced_text, const FieldProblems& problems);

}  // namespace quorvelin
