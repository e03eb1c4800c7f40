#include "serve/price_request.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "driver/field_checks.hpp"
#include "formats/claim_csv.hpp"
#include "formats/claim_json.hpp"
#include "formats/claim_sources.hpp"
#include "formats/priced_claim.hpp"

namespace quorvelin {
namespace {

constexpr std::size_t kChunkClaims = 1024;
// A large body is priced by helper threads as well, about one for each this many bytes.
constexpr std::size_t kBytesPerHelper = std::size_t{1} << 18;

RequestError too_many_claims(std::size_t most) {
  RequestError error;
  error.status = 413;
  error.error = "the body holds more than " + std::to_string(most) +
                " claims (QUORVELIN_MAX_CLAIMS); send them in several requests";
  return error;
}

// Takes the body's `claims` from the bound of the claims in flight, or says why not.
bool take_in_flight(std::size_t claims, const PricingLimits& limits, ClaimsInFlight::Held* held,
                    RequestError& error) {
  if (claims > limits.most_claims) {
    error = too_many_claims(limits.most_claims);
    return false;
  }
  if (limits.in_flight == nullptr) return true;
  ClaimsInFlight::Held taken;
  if (!limits.in_flight->take(claims, taken)) {
    error = RequestError();
    error.status = 503;
    error.retry_after = 1;
    error.error = "the service is pricing " + std::to_string(limits.in_flight->most()) +
                  " claims at most at once (QUORVELIN_MAX_INFLIGHT_CLAIMS) and has no room for "
                  "this body's " +
                  std::to_string(claims) + " now; send it again shortly";
    return false;
  }
  if (held != nullptr) *held = std::move(taken);
  return true;
}

// A JSON string member "key":"text" and the comma or brace after it.
void append_json_member(std::string& out, std::string_view key, std::string_view text, char then) {
  out.push_back('"');
  out.append(key);
  out.append("\":");
  const std::size_t start = out.size();
  out.append(text);
  quote_json_value_since(out, start);
  out.push_back(then);
}

// The problems of the claim's typed fields as the last member of the JSON object just
// written, each with the claim field, the words of its label and the message; a claim without
// one has no member.
void add_field_problems(std::string& out, const ClaimRecord& typed, const Unsigned<2>& rtc) {
  std::string members;
  for_each_field_problem(typed, rtc.view(), [&](const FieldCheck& check, std::string_view text) {
    members.append(members.empty() ? ",\"problems\":[{" : ",{");
    append_json_member(members, "field", check.field, ',');
    append_json_member(members, "label", check.label, ',');
    append_json_member(members, "message", text, '}');
  });
  if (members.empty()) return;
  members.push_back(']');
  out.insert(out.rfind('}'), members);  // before the object's closing brace
}

void append_priced(std::string& out, const ClaimFormatEntry& writer, ClaimRecord& claim, bool first,
                   Pricer& pricer, PricingTrace& trace) {
  const ClaimRecord typed = claim;  // the checks read the claim before pricing writes into it
  const PricingResult priced = pricer.price(claim, writer.trace ? &trace : nullptr);
  writer.write_priced(out, priced, false, first);
  if (writer.format == ClaimFormat::kJson || writer.format == ClaimFormat::kJsonl)
    add_field_problems(out, typed, claim.rtc());
}

// Reads the body's claims a chunk at a time; each thread prices a chunk with its own pricer
// and appends it to the answer in its turn, so the answer keeps the body's order.
class BodyPricing {
 public:
  // `writer` writes each claim (a single JSON object is written as a JSON line).
  BodyPricing(ClaimSource& source, const ClaimFormatEntry& writer,
              const std::shared_ptr<PricerPool>& pool, std::size_t most_claims, std::string& answer)
      : source_(source), writer_(writer), pool_(pool), most_claims_(most_claims), answer_(answer) {}

  void run() {
    PricerPool::Lease pricer = PricerPool::lease(pool_);
    PricingTrace trace;
    // Grown as claims are read, so a request of one claim holds one.
    std::vector<ClaimRecord> claims;
    std::string out;
    for (;;) {
      std::size_t count = 0;
      std::size_t number = 0;
      std::size_t first = 0;
      if (!read_chunk(claims, count, number, first)) return;
      out.clear();
      for (std::size_t i = 0; i < count; ++i)
        append_priced(out, writer_, claims[i], first + i == 0, *pricer, trace);
      write_in_turn(out, number);
    }
  }

  bool failed() const { return failed_; }
  const RequestError& error() const { return error_; }

 private:
  // The next claims of the body, the chunk's number and the place of its first claim.
  bool read_chunk(std::vector<ClaimRecord>& claims, std::size_t& count, std::size_t& number,
                  std::size_t& first) {
    std::lock_guard lock(input_mutex_);
    if (input_done_) return false;
    number = chunks_read_++;
    first = claims_read_;
    while (count < kChunkClaims) {
      if (count == claims.size()) claims.emplace_back();
      const ClaimSource::Result got = source_.next(claims[count], error_);
      if (got == ClaimSource::Result::kClaim && claims_read_ == most_claims_) {
        error_ = too_many_claims(most_claims_);
        failed_ = true;
      }
      if (got == ClaimSource::Result::kError) failed_ = true;
      if (got != ClaimSource::Result::kClaim || failed_) {
        input_done_ = true;
        break;
      }
      ++claims_read_;
      ++count;
    }
    return true;
  }

  void write_in_turn(const std::string& out, std::size_t number) {
    std::unique_lock lock(output_mutex_);
    turn_.wait(lock, [&] { return chunks_written_ == number; });
    if (!failed_) answer_.append(out);
    ++chunks_written_;
    turn_.notify_all();
  }

  ClaimSource& source_;
  const ClaimFormatEntry& writer_;
  const std::shared_ptr<PricerPool>& pool_;
  const std::size_t most_claims_;
  std::string& answer_;

  std::mutex input_mutex_;
  bool input_done_ = false;
  bool failed_ = false;  // written under the input lock, read after the threads end
  std::size_t chunks_read_ = 0;
  std::size_t claims_read_ = 0;
  RequestError error_;

  std::mutex output_mutex_;
  std::condition_variable turn_;
  std::size_t chunks_written_ = 0;
};

// Helpers kept for one request, given back however the request ends, refused bodies included.
struct HeldHelpers {
  HeldHelpers(HelperThreads* threads, std::size_t wanted)
      : threads(threads), count(threads != nullptr ? threads->reserve(wanted) : 0) {}
  ~HeldHelpers() {
    if (threads != nullptr) threads->release(count);
  }
  HeldHelpers(const HeldHelpers&) = delete;
  HeldHelpers& operator=(const HeldHelpers&) = delete;
  HelperThreads* const threads;
  const std::size_t count;
};

// A large CSV body without quoted values: each thread reads, prices and writes a part of its
// own, and the parts' answers are joined in order.
bool price_csv_parts(const CsvParts& cut, const PricingLimits& limits,
                     const std::shared_ptr<PricerPool>& pool, std::vector<std::string>& answer,
                     RequestError& error, ClaimsInFlight::Held* in_flight) {
  if (!take_in_flight(cut.claims, limits, in_flight, error)) return false;
  const std::size_t n = cut.parts.size();
  if (n == 0) {  // a header and nothing after it
    answer.assign(1, csv_output_header());
    return true;
  }
  std::vector<std::string> answers(n);
  std::vector<RequestError> errors(n);
  std::vector<char> priced(n, 0);
  const auto price_part = [&](std::size_t i) {
    std::unique_ptr<ClaimSource> source = csv_part_claims(cut, i);
    // A priced row is about five times the row of an unpriced claim file: room made at once
    // saves copying the part as it grows.
    answers[i].reserve(cut.parts[i].text.size() * 5 + 4096);
    BodyPricing pricing(*source, claim_format(ClaimFormat::kCsv), pool, limits.most_claims,
                        answers[i]);
    pricing.run();
    if (pricing.failed())
      errors[i] = pricing.error();
    else
      priced[i] = 1;
  };
  limits.helpers->run(n - 1, price_part);
  for (std::size_t i = 0; i < n; ++i) {
    if (!priced[i]) {
      error = errors[i];
      return false;
    }
  }
  answer.clear();
  answer.push_back(csv_output_header());
  for (std::string& part : answers) answer.push_back(std::move(part));
  return true;
}

}  // namespace

std::optional<BodyFormat> body_format_of(std::string_view content_type) {
  const ClaimFormatEntry* entry = claim_format_of_content_type(content_type);
  if (entry == nullptr) return std::nullopt;
  return entry->format;
}

const char* content_type_of(BodyFormat format) {
  return claim_format(format).content_type.data();
}

bool price_body(BodyFormat format, std::string_view body, const PricingLimits& limits,
                const std::shared_ptr<PricerPool>& pool, std::vector<std::string>& pieces,
                RequestError& error, ClaimsInFlight::Held* in_flight) {
  // Helpers are taken only as far as the service has them free; the thread of the request
  // prices in any case.
  const std::size_t wanted = std::min(body.size() / kBytesPerHelper, limits.most_helpers);
  const HeldHelpers held(limits.helpers, wanted);
  const std::size_t helpers = held.count;

  if (format == BodyFormat::kCsv && helpers > 0) {
    CsvParts cut;
    if (csv_parts(body, helpers + 1, cut, error))
      return price_csv_parts(cut, limits, pool, pieces, error, in_flight);
    if (cut.failed) return false;
  }
  bool single = false;
  // A JSON body is counted before it is parsed, which takes many times longer.
  if (format == BodyFormat::kJson &&
      json_claim_count(body, limits.most_claims) > limits.most_claims) {
    error = too_many_claims(limits.most_claims);
    return false;
  }
  const std::unique_ptr<ClaimSource> source = claim_format(format).read_body(body, single, error);
  if (source == nullptr) return false;
  if (!take_in_flight(source->count(limits.most_claims), limits, in_flight, error)) return false;

  pieces.assign(1, std::string());
  std::string& answer = pieces[0];
  // One JSON object is answered as one object: a JSON line without its line end.
  const ClaimFormatEntry& writer = claim_format(single ? ClaimFormat::kJsonl : format);
  answer = writer.header(true);
  BodyPricing pricing(*source, writer, pool, limits.most_claims, answer);

  if (helpers > 0)
    limits.helpers->run(helpers, [&](std::size_t) { pricing.run(); });
  else
    pricing.run();

  if (pricing.failed()) {
    error = pricing.error();
    pieces.clear();
    return false;
  }
  answer.append(writer.finish());
  if (single && !answer.empty()) answer.pop_back();
  return true;
}

}  // namespace quorvelin
