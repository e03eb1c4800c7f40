#include "serve/price_request.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "formats/claim_csv.hpp"
#include "formats/claim_json.hpp"
#include "formats/priced_claim.hpp"
#include "serve/claim_sources.hpp"

namespace quorvelin {
namespace {

constexpr std::size_t kChunkClaims = 1024;
// A large body is priced by helper threads as well, about one for each this many bytes.
constexpr std::size_t kBytesPerHelper = std::size_t{1} << 18;

std::string lower_case(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

RequestError too_many_claims(std::size_t most) {
  return {413,
          "the body holds more than " + std::to_string(most) +
              " claims (QUORVELIN_MAX_CLAIMS); send them in several requests",
          "", 0};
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
    error = {503,
             "the service is pricing " + std::to_string(limits.in_flight->most()) +
                 " claims at most at once (QUORVELIN_MAX_INFLIGHT_CLAIMS) and has no room for "
                 "this body's " +
                 std::to_string(claims) + " now; send it again shortly",
             "", 1};
    return false;
  }
  if (held != nullptr) *held = std::move(taken);
  return true;
}

void append_priced(std::string& out, BodyFormat format, ClaimRecord& claim, Pricer& pricer,
                   PricingTrace& trace, std::string& message) {
  const bool csv = format == BodyFormat::kCsv;
  const ClaimFilePricing p =
      price_for_claim_file(pricer, claim, csv ? nullptr : &trace, false, message);
  if (csv)
    append_csv_row(out, p.priced, p.message);
  else
    append_json_line(out, p.priced, p.message);
}

// Reads the body's claims a chunk at a time; each thread prices a chunk with its own pricer
// and appends it to the answer in its turn, so the answer keeps the body's order.
class BodyPricing {
 public:
  BodyPricing(ClaimSource& source, BodyFormat format, bool json_array,
              const std::shared_ptr<PricerPool>& pool, std::size_t most_claims, std::string& answer)
      : source_(source),
        format_(format),
        json_array_(json_array),
        pool_(pool),
        most_claims_(most_claims),
        answer_(answer) {}

  void run() {
    PricerPool::Lease pricer = PricerPool::lease(pool_);
    PricingTrace trace;
    std::string message;
    // Grown as claims are read, so a request of one claim holds one.
    std::vector<ClaimRecord> claims;
    std::string out;
    for (;;) {
      std::size_t count = 0;
      std::size_t number = 0;
      if (!read_chunk(claims, count, number)) return;
      out.clear();
      for (std::size_t i = 0; i < count; ++i) {
        append_priced(out, format_, claims[i], *pricer, trace, message);
        if (json_array_) out.back() = ',';
      }
      write_in_turn(out, number);
    }
  }

  bool failed() const { return failed_; }
  const RequestError& error() const { return error_; }

 private:
  bool read_chunk(std::vector<ClaimRecord>& claims, std::size_t& count, std::size_t& number) {
    std::lock_guard lock(input_mutex_);
    if (input_done_) return false;
    number = chunks_read_++;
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
  const BodyFormat format_;
  const bool json_array_;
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
    BodyPricing pricing(*source, BodyFormat::kCsv, false, pool, limits.most_claims, answers[i]);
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
  std::string_view type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  const std::string name = lower_case(type);
  if (name == "application/json") return BodyFormat::kJson;
  if (name == "application/x-ndjson") return BodyFormat::kJsonLines;
  if (name == "text/csv") return BodyFormat::kCsv;
  return std::nullopt;
}

const char* content_type_of(BodyFormat format) {
  switch (format) {
    case BodyFormat::kJson:
      return "application/json";
    case BodyFormat::kJsonLines:
      return "application/x-ndjson";
    case BodyFormat::kCsv:
      break;
  }
  return "text/csv";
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
  std::unique_ptr<ClaimSource> source;
  bool single = false;
  // A JSON body is counted before it is parsed, which takes many times longer.
  if (format == BodyFormat::kJson &&
      json_claim_count(body, limits.most_claims) > limits.most_claims) {
    error = too_many_claims(limits.most_claims);
    return false;
  }
  if (format == BodyFormat::kJson)
    source = json_claims(body, single, error);
  else if (format == BodyFormat::kJsonLines)
    source = json_line_claims(body);
  else
    source = csv_claims(body, error);
  if (source == nullptr) return false;
  if (!take_in_flight(source->count(limits.most_claims), limits, in_flight, error)) return false;

  pieces.assign(1, std::string());
  std::string& answer = pieces[0];
  const bool json_array = format == BodyFormat::kJson && !single;
  if (format == BodyFormat::kCsv) answer = csv_output_header();
  if (json_array) answer.push_back('[');
  BodyPricing pricing(*source, format, json_array, pool, limits.most_claims, answer);

  if (helpers > 0)
    limits.helpers->run(helpers, [&](std::size_t) { pricing.run(); });
  else
    pricing.run();

  if (pricing.failed()) {
    error = pricing.error();
    pieces.clear();
    return false;
  }
  if (json_array) {
    if (answer.back() == ',') answer.pop_back();
    answer.push_back(']');
  } else if (single && !answer.empty()) {
    answer.pop_back();  // one object, without the line end of a JSON line
  }
  return true;
}

}  // namespace quorvelin
