#include "serve/price_request.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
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
// A body this large is read on threads, about a thread for each `kBytesPerThread` of it, in
// pieces of about `kPieceBytes`; a smaller one by its reader in order.
constexpr std::size_t kOnThreadsBytes = std::size_t{1} << 18;
constexpr std::size_t kBytesPerThread = std::size_t{1} << 17;
constexpr std::size_t kPieceBytes = std::size_t{1} << 16;
// Blocks of a streamed answer written and waiting for the connection; past it the workers
// wait, so a slow caller holds the pricing back rather than the answer growing in memory.
constexpr std::size_t kWaitingBlocks = 8;

RequestError body_cut_off() {
  RequestError error;
  error.error = "the body did not arrive whole";
  return error;
}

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

// The claims of a body as the records of a claim file in memory, held in texts one after
// another, each of whole records: the pieces read on threads stay as they were read, so that
// none waits to be copied into one text before the pricing starts.
using ClaimTexts = std::vector<std::string>;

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

// What a thread read of one piece of a body: its claims as records, and its lines.
struct PieceRead {
  std::string records;
  std::size_t claims = 0;
  std::size_t lines = 0;
  bool refused = false;    // a claim of the piece did not read
  bool cut_short = false;  // the reading stopped before the piece's end
};

enum class ReadOnThreads { kRead, kRefused, kReadInOrder, kArrivingSlowly };

// The claims of a large body read into records on `threads` threads, a piece at a time, each
// piece by the body's own reader, and cut as the body arrives. Claims are counted and taken
// from the bound of the claims in flight as they are read, and the reading stops past the
// limit. The answer is the one the body read in order gives: the first refused claim in body
// order, read again with the claims and lines before it for its words, or 413 when the limit is
// passed before it. When that cannot be told from the pieces, the body is to be read in order.
// `records` are given only when every claim was read (kRead).
ReadOnThreads read_on_threads(BodyPieces& pieces, std::size_t length, ArrivingBody* arriving,
                              std::size_t threads, const PricingLimits& limits, ClaimTexts& records,
                              std::size_t& count, ClaimsInFlight::Held& held, RequestError& error) {
  // A place for each piece the body may be cut into, so that none moves while others are taken.
  std::vector<PieceRead> read(most_pieces(length, kPieceBytes));
  std::size_t taken = 0;  // pieces taken to be read
  std::atomic<std::size_t> claims{0};
  std::atomic<bool> stop{false};
  std::mutex held_mutex;
  bool no_room = false;
  RequestError room_error;
  // Counts `more` claims read in, taking them from the bound; false when the reading stops.
  const auto count_in = [&](std::size_t more) {
    if ((claims += more) > limits.most_claims) stop = true;
    std::lock_guard lock(held_mutex);
    if (!no_room && !take_in_flight(more, limits, held, room_error)) no_room = stop = true;
    return !stop;
  };
  std::mutex cut_mutex;
  std::size_t cut_to = 0;  // the pieces are cut as far as this
  bool cut_whole = false;
  bool not_cut = false;  // the body is not cut so
  bool slow = false;     // it came too slowly, or not at all
  const auto patience = std::chrono::steady_clock::now() + limits.arrival_patience;
  // The next piece and its reader, cut as the body arrives; null when none is left. The reader
  // is made apart from the others, since making one may read its whole piece.
  const auto take_piece = [&](PieceRead*& piece) -> std::unique_ptr<ClaimSource> {
    std::unique_lock lock(cut_mutex);
    for (;;) {
      if (stop || not_cut || slow) return nullptr;
      if (taken < pieces.count()) {
        const std::size_t at = taken++;
        piece = &read[at];
        lock.unlock();
        return pieces.read(at, 0, 0);
      }
      if (cut_whole) return nullptr;
      ArrivingBody::Arrived got{length, true, false};
      if (arriving != nullptr) {
        got = arriving->wait_beyond(cut_to, patience);
        if (got.cut_off || (!got.whole && got.bytes == cut_to)) {
          slow = true;
          continue;
        }
      }
      not_cut = !pieces.cut(got.bytes, got.whole);
      cut_to = got.bytes;
      cut_whole = got.whole;
    }
  };
  const auto work = [&] {
    ClaimRecord claim;
    ClaimError fault;
    PieceRead* piece = nullptr;
    while (const std::unique_ptr<ClaimSource> source = take_piece(piece)) {
      std::size_t counted = 0;
      for (;;) {
        const ClaimSource::Result got = source->next(claim, fault);
        if (got == ClaimSource::Result::kEnd) break;
        if (got == ClaimSource::Result::kError) {
          piece->refused = stop = true;
          break;
        }
        piece->records.append(reinterpret_cast<const char*>(&claim), sizeof claim).push_back('\n');
        if (++piece->claims - counted == kClaimsTakenAtOnce) {
          counted = piece->claims;
          if (!count_in(kClaimsTakenAtOnce)) {
            piece->cut_short = true;
            break;
          }
        }
      }
      piece->lines = source->lines_read();
      count_in(piece->claims - counted);
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < std::min(threads, most_pieces(length, kPieceBytes)); ++i)
      helpers.emplace_back(work);
    work();
  }

  // Every piece taken was read, whole or in part.
  std::size_t before = 0;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < taken; ++at) {
    const PieceRead& piece = read[at];
    if (piece.refused) {
      // A refused claim past the limit: the claim past it is refused as too many, read or not.
      if (before + piece.claims >= limits.most_claims) {
        error = too_many_claims(limits.most_claims);
        return ReadOnThreads::kRefused;
      }
      if (!pieces.refused_in_order_words()) return ReadOnThreads::kReadInOrder;
      const std::unique_ptr<ClaimSource> again = pieces.read(at, before, lines);
      ClaimRecord claim;
      error = RequestError();
      while (again->next(claim, error) == ClaimSource::Result::kClaim) {
      }
      return ReadOnThreads::kRefused;
    }
    before += piece.claims;
    lines += piece.lines;
    if (before > limits.most_claims) break;
    if (piece.cut_short) {
      if (!no_room) return ReadOnThreads::kReadInOrder;
      error = room_error;
      return ReadOnThreads::kRefused;
    }
  }
  if (before > limits.most_claims) {
    error = too_many_claims(limits.most_claims);
    return ReadOnThreads::kRefused;
  }
  if (no_room) {
    error = room_error;
    return ReadOnThreads::kRefused;
  }
  if (slow) return ReadOnThreads::kArrivingSlowly;
  if (not_cut || !cut_whole || taken < pieces.count()) return ReadOnThreads::kReadInOrder;
  count = before;
  // Each piece's records as they were read, in body order.
  for (std::size_t at = 0; at < taken; ++at)
    if (!read[at].records.empty()) records.push_back(std::move(read[at].records));
  return ReadOnThreads::kRead;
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
void answer_on_this_thread(ClaimTexts& records, const ClaimFormatEntry& writer,
                           const std::shared_ptr<PricerPool>& pool, std::string& out) {
  const PricerPool::Lease pricer = PricerPool::lease(pool);
  PricingTrace trace;
  bool first = true;
  for (std::string& text : records)
    for (std::size_t at = 0; at < text.size(); at += kRecordBytes) {
      answer_claim(out, writer, *reinterpret_cast<ClaimRecord*>(text.data() + at), first, *pricer,
                   trace);
      first = false;
    }
}

struct PricingAreas {
  PricerPool::Lease pricer;
  PricingTrace trace;
  RowScratch rows;  // unused: the claims are records
};
struct Nothing {};

// Prices the claims of `records` on as many threads as `areas` has, writing them to `sink` in
// order; false when the sink failed.
bool price_claim_blocks(const ClaimTexts& records, const ClaimFormatEntry& writer,
                        std::vector<PricingAreas>& areas, BlockSink& sink) {
  OrderedWork<Nothing, PricingAreas> work;
  work.block_claims = writer.block_claims;
  work.process = [&](WorkChunk<Nothing>& chunk, PricingAreas& a) {
    read_block_claims(
        chunk.block, ClaimFormat::kRecord, CsvColumns(), a.rows,
        [&](ClaimRecord& claim, std::size_t number) {
          answer_claim(chunk.out, writer, claim, number == 1, *a.pricer, a.trace);
        },
        chunk.stopped, chunk.output_size);
  };
  BlockInput input(std::span<const std::string>(records), BlockInput::Kind::kRecords);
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
  AnswerStream(ClaimTexts records, const ClaimFormatEntry& writer, std::shared_ptr<PricerPool> pool,
               PricingThreads::Held threads, ClaimsInFlight::Held held)
      : records_(std::move(records)),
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
      if (price_claim_blocks(records_, writer_, areas, blocks_)) blocks_.write(writer_.finish());
    } catch (const std::exception&) {
      failed_ = true;
    }
    blocks_.finish();
  }

  const ClaimTexts records_;  // the body's claims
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
                const std::shared_ptr<PricerPool>& pool, PricedBody& answer, RequestError& error,
                ArrivingBody* arriving) {
  ClaimTexts records;
  std::size_t count = 0;
  ClaimsInFlight::Held held;
  PricingThreads::Held threads;  // kept for the pricing too
  const auto take_threads = [&](std::size_t wanted) {
    wanted = std::min(wanted, std::max<std::size_t>(1, limits.most_threads));
    if (limits.threads != nullptr && wanted > 1 + threads.count())
      limits.threads->take_up_to(wanted - 1 - threads.count(), threads);
  };
  const ClaimFormatEntry& reader = claim_format(format);
  // A large body is read on threads, as it arrives, when it cuts into pieces and threads are
  // free; any other in order, once it is whole.
  bool read = false;
  for (ArrivingBody* coming = arriving;
       !read && reader.body_pieces != nullptr && body.size() >= kOnThreadsBytes; coming = nullptr) {
    take_threads(body.size() / kBytesPerThread);
    if (threads.count() == 0) break;
    const std::unique_ptr<BodyPieces> pieces = reader.body_pieces(body, kPieceBytes);
    switch (read_on_threads(*pieces, body.size(), coming, 1 + threads.count(), limits, records,
                            count, held, error)) {
      case ReadOnThreads::kRead:
        read = true;
        continue;
      case ReadOnThreads::kRefused:
        return false;
      case ReadOnThreads::kReadInOrder:
        held = ClaimsInFlight::Held();
        break;
      case ReadOnThreads::kArrivingSlowly:
        // Read again once whole, the threads free meanwhile.
        held = ClaimsInFlight::Held();
        threads = PricingThreads::Held();
        if (!arriving->wait_whole()) {
          error = body_cut_off();
          return false;
        }
        continue;
    }
    break;
  }
  bool single = false;
  if (!read) {
    if (arriving != nullptr && !arriving->wait_whole()) {
      error = body_cut_off();
      return false;
    }
    const std::unique_ptr<ClaimSource> source = reader.read_body(body, single, error);
    if (source == nullptr ||
        !read_claims(*source, limits, records.emplace_back(), count, held, error))
      return false;
  }

  // One JSON object is answered as one object: a JSON line without its line end.
  const ClaimFormatEntry& writer = claim_format(single ? ClaimFormat::kJsonl : format);
  answer.text = writer.header(true);
  const std::size_t blocks = (count + writer.block_claims - 1) / writer.block_claims;
  if (blocks <= kOneThreadBlocks) {
    answer_on_this_thread(records, writer, pool, answer.text);
    answer.text.append(writer.finish());
    if (single && !answer.text.empty()) answer.text.pop_back();
    answer.held = std::move(held);
    return true;
  }
  take_threads(blocks);
  auto stream = std::make_shared<AnswerStream>(std::move(records), writer, pool, std::move(threads),
                                               std::move(held));
  stream->start();
  answer.more = [stream](std::string& piece) { return stream->next(piece); };
  return true;
}

}  // namespace quorvelin
