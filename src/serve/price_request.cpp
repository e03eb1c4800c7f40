#include "serve/price_request.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "driver/field_checks.hpp"
#include "formats/claim_csv.hpp"
#include "formats/claim_json.hpp"
#include "formats/priced_claim.hpp"
#include "formats/record_checks.hpp"
#include "pipeline/block_claims.hpp"
#include "pipeline/ordered_workers.hpp"

namespace quorvelin {
namespace {

// Claims read before they are taken from the bound of the claims in flight, so that the claims
// a request holds while it is read stay within a block of the bound.
constexpr std::size_t kClaimsTakenAtOnce = 1024;
// A body of more claims than this many blocks of its answer is priced by the ordered workers,
// and its answer streamed as they price; a smaller one is answered whole from one thread.
constexpr std::size_t kOneThreadBlocks = 4;
// A CSV body this large is read by the ordered workers, about a thread for each
// `kBytesPerThread` of it; a smaller one, and every JSON body, by its reader in order.
constexpr std::size_t kCsvOnThreadsBytes = std::size_t{1} << 18;
constexpr std::size_t kBytesPerThread = std::size_t{1} << 17;
// Blocks of a streamed answer written and waiting for the connection; past it the workers
// wait, so a slow caller holds the pricing back rather than the answer growing in memory.
constexpr std::size_t kWaitingBlocks = 8;

RequestError too_many_claims(std::size_t most) {
  RequestError error;
  error.status = 413;
  error.error = "the body holds more than " + std::to_string(most) +
                " claims (QUORVELIN_MAX_CLAIMS); send them in several requests";
  return error;
}

// Takes `claims` more of the body's claims from the bound of the claims in flight, or says why
// not.
bool take_in_flight(std::size_t claims, const PricingLimits& limits, ClaimsInFlight::Held& held,
                    RequestError& error) {
  if (limits.in_flight == nullptr || claims == 0 || limits.in_flight->take(claims, held))
    return true;
  error = RequestError();
  error.status = 503;
  error.retry_after = 1;
  error.error = "the service is pricing " + std::to_string(limits.in_flight->most()) +
                " claims at most at once (QUORVELIN_MAX_INFLIGHT_CLAIMS) and has no room for "
                "this body's claims now; send it again shortly";
  return false;
}

// Every claim of the body, read before any is priced, as the records of a claim file in
// memory. Claims are counted as they are read: the one past the limit is refused unread.
bool read_claims(ClaimSource& source, const PricingLimits& limits, std::string& records,
                 std::size_t& claims, ClaimsInFlight::Held& held, RequestError& error) {
  ClaimRecord claim;
  std::size_t taken = 0;
  for (;;) {
    const ClaimSource::Result got = source.next(claim, error);
    if (got == ClaimSource::Result::kEnd) break;
    if (claims == limits.most_claims) {
      error = too_many_claims(limits.most_claims);
      return false;
    }
    if (got == ClaimSource::Result::kError) return false;
    records.append(reinterpret_cast<const char*>(&claim), sizeof claim).push_back('\n');
    if (++claims - taken == kClaimsTakenAtOnce) {
      if (!take_in_flight(claims - taken, limits, held, error)) return false;
      taken = claims;
    }
  }
  return take_in_flight(claims - taken, limits, held, error);
}

struct RowsRead {
  std::size_t claims = 0;
};
struct RowAreas {
  RowScratch rows;
};

// The rows of a large CSV body, once its header has been read.
struct CsvRows {
  CsvColumns columns;
  std::size_t at = 0;  // where the rows after the header begin
};

// The claims of a large CSV body counted by the ordered workers, each thread reading blocks of
// its rows as its reader cuts and reads them. False when a row does not read or the claims
// pass `most`: the body is then read again in order by its reader, which refuses it in its own
// words, so that where a body is read makes no difference to its answer.
bool count_csv_on_threads(std::string_view body, std::size_t threads, std::size_t most,
                          CsvRows& rows, std::size_t& claims) {
  ClaimError fault;
  if (!csv_body_header(body, rows.columns, rows.at, fault)) return false;
  BlockInput input(body.substr(rows.at), BlockInput::Kind::kCsvRows);
  bool whole = true;
  OrderedWork<RowsRead, RowAreas> work;
  work.block_claims = claim_format(ClaimFormat::kCsv).block_claims;
  work.process = [&](WorkChunk<RowsRead>& chunk, RowAreas& areas) {
    chunk.extra.claims = 0;
    std::size_t ended = 0;
    read_block_claims(
        chunk.block, ClaimFormat::kCsv, rows.columns, areas.rows,
        [&](ClaimRecord&, std::size_t) { ++chunk.extra.claims; }, chunk.stopped, ended);
  };
  work.written = [&](WorkChunk<RowsRead>& chunk) {
    claims += chunk.extra.claims;
    if (chunk.stopped.empty() && claims <= most) return;
    whole = false;
    chunk.stopped = "read again in order";  // nothing more is read
  };
  std::vector<RowAreas> areas(threads);
  std::string nothing;
  TextSink sink(nothing);
  run_ordered(input, sink, areas, work);
  return whole;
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

// One claim priced and written as the service answers it.
void answer_claim(std::string& out, const ClaimFormatEntry& writer, ClaimRecord& claim, bool first,
                  Pricer& pricer, PricingTrace& trace) {
  const ClaimRecord typed = claim;  // the checks read the claim before pricing writes into it
  const PricingResult priced = pricer.price(claim, writer.trace ? &trace : nullptr);
  writer.write_priced(out, priced, false, first);
  if (writer.format == ClaimFormat::kJson || writer.format == ClaimFormat::kJsonl)
    add_field_problems(out, typed, claim.rtc());
}

// The claims of a small body, priced in order on the calling thread.
void answer_on_this_thread(std::string& records, const ClaimFormatEntry& writer,
                           const std::shared_ptr<PricerPool>& pool, std::string& out) {
  const PricerPool::Lease pricer = PricerPool::lease(pool);
  PricingTrace trace;
  for (std::size_t at = 0; at < records.size(); at += kRecordBytes)
    answer_claim(out, writer, *reinterpret_cast<ClaimRecord*>(records.data() + at), at == 0,
                 *pricer, trace);
}

// The answer of a large body, priced by the ordered workers over its records in memory and
// handed to the connection a block at a time, in order, as each is written. Let go before it
// is whole (the caller left), it stops the workers and waits for them.
// The claims of a body as the ordered workers read them: the records read from it in order, or a
// large CSV body's own rows.
struct ClaimBlocks {
  std::string bytes;
  ClaimFormat from = ClaimFormat::kRecord;
  CsvColumns columns;
};

struct PricingAreas {
  PricerPool::Lease pricer;
  PricingTrace trace;
  RowScratch rows;
};
struct Nothing {};

// Prices the claims of `claims` on as many threads as `areas` has, writing them to `sink` in
// order; false when the sink failed.
bool price_claim_blocks(const ClaimBlocks& claims, const ClaimFormatEntry& writer,
                        std::vector<PricingAreas>& areas, BlockSink& sink) {
  OrderedWork<Nothing, PricingAreas> work;
  work.block_claims = writer.block_claims;
  work.process = [&](WorkChunk<Nothing>& chunk, PricingAreas& a) {
    read_block_claims(
        chunk.block, claims.from, claims.columns, a.rows,
        [&](ClaimRecord& claim, std::size_t number) {
          answer_claim(chunk.out, writer, claim, number == 1, *a.pricer, a.trace);
        },
        chunk.stopped, chunk.output_size);
  };
  BlockInput input(std::string_view(claims.bytes), claims.from == ClaimFormat::kCsv
                                                       ? BlockInput::Kind::kCsvRows
                                                       : BlockInput::Kind::kRecords);
  return !run_ordered(input, sink, areas, work).write_failed;
}

std::vector<PricingAreas> pricing_areas(const std::shared_ptr<PricerPool>& pool,
                                        std::size_t threads) {
  std::vector<PricingAreas> areas;
  areas.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) areas.push_back({PricerPool::lease(pool), {}, {}});
  return areas;
}

// The answer of a large body, priced by the ordered workers and handed to the connection a
// block at a time, in order, as each is written. Let go before it is whole (the caller left),
// it stops the workers and waits for them.
class AnswerStream {
 public:
  AnswerStream(ClaimBlocks claims, const ClaimFormatEntry& writer, std::shared_ptr<PricerPool> pool,
               PricingThreads::Held threads, ClaimsInFlight::Held held)
      : claims_(std::move(claims)),
        writer_(writer),
        pool_(std::move(pool)),
        threads_(std::move(threads)),
        held_(std::move(held)),
        blocks_(kWaitingBlocks) {}
  ~AnswerStream() { blocks_.leave(); }
  AnswerStream(const AnswerStream&) = delete;
  AnswerStream& operator=(const AnswerStream&) = delete;

  void start() {
    thread_ = std::jthread([this] { price(); });
  }
  // The next blocks of the answer; false when none is left. Throws when the pricing failed, so
  // that the answer is cut rather than ended as if whole.
  bool next(std::string& piece) {
    if (blocks_.next(piece)) return true;
    if (failed_) throw std::runtime_error("pricing the body failed");
    return false;
  }

 private:
  void price() {
    try {
      std::vector<PricingAreas> areas = pricing_areas(pool_, 1 + threads_.count());
      if (price_claim_blocks(claims_, writer_, areas, blocks_)) blocks_.write(writer_.finish());
    } catch (const std::exception&) {
      failed_ = true;
    }
    blocks_.finish();
  }

  const ClaimBlocks claims_;
  const ClaimFormatEntry& writer_;
  const std::shared_ptr<PricerPool> pool_;
  const PricingThreads::Held threads_;
  const ClaimsInFlight::Held held_;
  PieceQueue blocks_;
  std::atomic<bool> failed_{false};
  std::jthread thread_;  // ended first, while what it works with is still there
};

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
                const std::shared_ptr<PricerPool>& pool, PricedBody& answer, RequestError& error) {
  ClaimBlocks claims;
  std::size_t count = 0;
  ClaimsInFlight::Held held;
  PricingThreads::Held threads;  // kept for the pricing too
  const auto take_threads = [&](std::size_t wanted) {
    wanted = std::min(wanted, std::max<std::size_t>(1, limits.most_threads));
    if (limits.threads != nullptr && wanted > 1 + threads.count())
      limits.threads->take_up_to(wanted - 1 - threads.count(), threads);
  };
  // A large CSV body is counted on threads and priced from its own rows; any other is read in
  // order into records.
  bool counted = false;
  if (format == BodyFormat::kCsv && body.size() >= kCsvOnThreadsBytes) {
    take_threads(body.size() / kBytesPerThread);
    CsvRows rows;
    counted = count_csv_on_threads(body, 1 + threads.count(), limits.most_claims, rows, count);
    if (counted) {
      if (!take_in_flight(count, limits, held, error)) return false;
      claims.bytes.assign(body.substr(rows.at));
      claims.from = ClaimFormat::kCsv;
      claims.columns = rows.columns;
    } else {
      count = 0;
    }
  }
  bool single = false;
  if (!counted) {
    const std::unique_ptr<ClaimSource> source = claim_format(format).read_body(body, single, error);
    if (source == nullptr || !read_claims(*source, limits, claims.bytes, count, held, error))
      return false;
  }

  // One JSON object is answered as one object: a JSON line without its line end.
  const ClaimFormatEntry& writer = claim_format(single ? ClaimFormat::kJsonl : format);
  answer.text = writer.header(true);
  const std::size_t blocks = (count + writer.block_claims - 1) / writer.block_claims;
  if (blocks <= kOneThreadBlocks) {
    if (claims.from == ClaimFormat::kRecord) {
      answer_on_this_thread(claims.bytes, writer, pool, answer.text);
    } else {
      std::vector<PricingAreas> areas = pricing_areas(pool, 1);
      TextSink sink(answer.text);
      price_claim_blocks(claims, writer, areas, sink);
    }
    answer.text.append(writer.finish());
    if (single && !answer.text.empty()) answer.text.pop_back();
    answer.held = std::move(held);
    return true;
  }
  take_threads(blocks);
  auto stream = std::make_shared<AnswerStream>(std::move(claims), writer, pool, std::move(threads),
                                               std::move(held));
  stream->start();
  answer.more = [stream](std::string& piece) { return stream->next(piece); };
  return true;
}

}  // namespace quorvelin
