#include "batch/claim_pipeline.hpp"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "batch/compare_columns.hpp"
#include "formats/byte_streams.hpp"
#include "formats/claim_json.hpp"
#include "formats/claim_readers.hpp"

namespace quorvelin {
namespace {

constexpr std::size_t kCsvBlockBytes = std::size_t{1} << 19;

// Each thread's own pricer (none when converting) and scratch.
struct WorkAreas {
  std::optional<Pricer> pricer;
  PricingTrace trace;
  ClaimRecord parsed;  // a claim read from a CSV row
  std::vector<std::string_view> cells;
  // The other side of a comparison: its own pricer over its own tables and modules.
  std::optional<Pricer> proposed_pricer;
  PricingTrace proposed_trace;
  ClaimRecord proposed_claim;
  CompareTally tally;  // of the written chunks this thread took back
};

// A block and what became of it, handed from its thread to the writer.
struct Chunk {
  InputBlock block;
  std::size_t number = 0;
  std::size_t output_size = 0;  // record in and out: the block's own bytes, priced in place
  std::string out;
  RunCounts counts;
  // Compared claims, counted by the thread that takes the chunk back once it has been written,
  // so that counting is shared by the threads and only written claims are counted.
  std::vector<ComparedEntry> compared;
  bool compared_written = false;
  std::vector<MissingCalculator> missing;
  std::string stopped;
};

class Pipeline {
 public:
  Pipeline(BlockInput& input, int out_fd, const PipelinePlan& plan)
      : input_(input),
        out_fd_(out_fd),
        plan_(plan),
        writer_(claim_format(plan.to)),
        chunks_(std::max(1u, plan.jobs) + std::min(std::max(1u, plan.jobs), 16u)),
        ready_(chunks_.size(), nullptr) {
    for (Chunk& chunk : chunks_) free_.push_back(&chunk);
  }

  void run(WorkAreas& areas) {
    for (;;) {
      Chunk* chunk = free_chunk();
      take_back_compared(*chunk, areas.tally);
      if (!read_block(*chunk)) {
        give_back(chunk);
        return;
      }
      process(*chunk, areas);
      hand_in(chunk);
    }
  }

  PipelineResult& result() { return result_; }

  // The compared claims of a written chunk into `tally`, once.
  static void take_back_compared(Chunk& chunk, CompareTally& tally) {
    if (!chunk.compared_written) return;
    for (const ComparedEntry& entry : chunk.compared) tally.count(entry);
    chunk.compared_written = false;
  }
  // What no thread took back, after the threads have ended.
  void gather_compared(CompareTally& tally) {
    for (Chunk& chunk : chunks_) take_back_compared(chunk, tally);
  }

 private:
  bool read_block(Chunk& chunk) {
    std::lock_guard lock(input_mutex_);
    if (input_done_) return false;
    if (!input_.next(chunk.block, writer_.block_claims, kCsvBlockBytes)) {
      input_done_ = true;
      return false;
    }
    chunk.number = blocks_read_++;
    return true;
  }

  void process(Chunk& chunk, WorkAreas& areas) {
    chunk.out.clear();
    chunk.output_size = 0;
    chunk.counts = RunCounts{};
    chunk.compared.clear();
    chunk.missing.clear();
    chunk.stopped.clear();
    if (plan_.from == ClaimFormat::kRecord)
      process_records(chunk, areas);
    else
      process_rows(chunk, areas);
    if (chunk.stopped.empty() && !chunk.block.read_error.empty())
      chunk.stopped = chunk.block.read_error;
  }

  void process_records(Chunk& chunk, WorkAreas& areas) {
    InputBlock& block = chunk.block;
    std::size_t at = 0;
    for (std::size_t n = block.first_claim; at < block.size; ++n) {
      const std::size_t size = std::min(kRecordBytes, block.size - at);
      char* bytes = block.bytes.data() + at;
      if (!check_record(std::string_view(bytes, size), n, chunk.stopped)) return;
      // The record is priced where it was read: a claim record is its bytes.
      ClaimRecord& claim = *reinterpret_cast<ClaimRecord*>(bytes);
      handle(claim, n, chunk, areas);
      if (plan_.to == ClaimFormat::kRecord) {
        bytes[sizeof(ClaimRecord)] = '\n';  // also for a last record that lacked it
        chunk.output_size = at + kRecordBytes;
      }
      at += size;
    }
  }

  void process_rows(Chunk& chunk, WorkAreas& areas) {
    InputBlock& block = chunk.block;
    char* p = block.bytes.data();
    char* const end = p + block.size;
    std::size_t row = block.first_claim;
    std::size_t line = block.first_line;
    while (p < end) {
      bool open = false;
      std::size_t inside = 0;
      const char* found = find_csv_row_end(p, end, open, inside);
      char* row_end = found != nullptr ? p + (found - p) : end;
      ClaimError fault;
      if (found == nullptr && block.row_unfinished) {
        fault.error = block.quote_open
                          ? (block.last ? "the file ends inside a quoted value"
                                        : "a quoted value is not closed within " +
                                              std::to_string(kMostCsvRowBytes) + " bytes")
                          : "a row is longer than " + std::to_string(kMostCsvRowBytes) + " bytes";
        chunk.stopped = claim_fault(row, line, fault);
        return;
      }
      const std::size_t lines = 1 + inside;
      const bool empty = row_end == p || (row_end - p == 1 && *p == '\r');
      if (!empty) {
        if (!split_csv_row(p, row_end, areas.cells, fault.error) ||
            !claim_from_csv_row(areas.cells, plan_.columns, areas.parsed, fault)) {
          chunk.stopped = claim_fault(row, line, fault);
          return;
        }
        handle(areas.parsed, row, chunk, areas);
        ++row;
      }
      line += lines;
      p = row_end + (found != nullptr);
    }
  }

  // Prices the claim (unless converting) and writes it, unless it is a record priced in place.
  void handle(ClaimRecord& claim, std::size_t number, Chunk& chunk, WorkAreas& areas) {
    const bool first = number == 1;
    if (plan_.pricing == nullptr) {
      ++chunk.counts.claims;
      if (!in_place()) writer_.write_claim(chunk.out, claim, plan_.digits, first);
      return;
    }
    if (plan_.proposed != nullptr) {
      compare(claim, number, chunk, areas);
      return;
    }
    PricingTrace* trace = writer_.trace ? &areas.trace : nullptr;
    const PricingResult priced = areas.pricer->price(claim, trace);
    chunk.counts.count(priced);
    // A priced run's figures are those of a comparison of its claims with themselves.
    if (plan_.tallied) chunk.compared.push_back(compared_entry(priced, priced, number));
    if (priced.status == PricingStatus::kNotPriced)
      add_missing(chunk.missing, {std::string(priced.calculator), 1, number,
                                  claim.hha_serv_thru_date.str(), std::string(priced.message)});
    if (!in_place()) writer_.write_priced(chunk.out, priced, plan_.digits, first);
  }

  // A record read is priced where it lies and written as it then stands.
  bool in_place() const {
    return plan_.from == ClaimFormat::kRecord && plan_.to == ClaimFormat::kRecord;
  }

  // Prices the claim as read under both sides, each from the same bytes, and writes the row.
  void compare(ClaimRecord& claim, std::size_t number, Chunk& chunk, WorkAreas& areas) {
    const bool traced = plan_.full && writer_.trace;
    areas.proposed_claim = claim;
    const PricingResult current = areas.pricer->price(claim, traced ? &areas.trace : nullptr);
    const PricingResult proposed = areas.proposed_pricer->price(
        areas.proposed_claim, traced ? &areas.proposed_trace : nullptr);
    chunk.counts.count(current);
    chunk.compared.push_back(compared_entry(current, proposed, number));
    for (const PricingResult* side : {&current, &proposed}) {
      if (side->status != PricingStatus::kNotPriced) continue;
      std::string module(side->calculator);
      if (side == &proposed) module += " (proposed)";
      add_missing(chunk.missing,
                  {module, 1, number, claim.hha_serv_thru_date.str(), std::string(side->message)});
    }
    append_compare_row(chunk.out, plan_.to,
                       {current, proposed, chunk.compared.back(), plan_.digits}, plan_.full);
  }

  // A chunk to fill; waits while every chunk is in flight.
  Chunk* free_chunk() {
    std::unique_lock lock(output_mutex_);
    chunk_freed_.wait(lock, [&] { return !free_.empty(); });
    Chunk* chunk = free_.back();
    free_.pop_back();
    return chunk;
  }

  void give_back(Chunk* chunk) {
    std::lock_guard lock(output_mutex_);
    free_.push_back(chunk);
    chunk_freed_.notify_one();
  }

  // A processed chunk waits until the chunks before it are written; whichever thread hands in
  // the next one to write writes it and every ready one after it, so no thread waits for its
  // turn while there is work to read.
  void hand_in(Chunk* chunk) {
    std::unique_lock lock(output_mutex_);
    ready_[chunk->number % ready_.size()] = chunk;
    if (writing_) return;
    writing_ = true;
    for (;;) {
      Chunk* next = ready_[blocks_written_ % ready_.size()];
      if (next == nullptr || next->number != blocks_written_) break;
      ready_[blocks_written_ % ready_.size()] = nullptr;
      const bool stopped = stopped_;
      lock.unlock();
      bool written = true;
      int error = 0;
      if (!stopped) {
        written = write_all(out_fd_, output_of(*next));
        error = errno;
      }
      lock.lock();
      if (!stopped) account(*next, written, error);
      ++blocks_written_;
      free_.push_back(next);
      chunk_freed_.notify_one();
    }
    writing_ = false;
  }

  std::string_view output_of(const Chunk& chunk) const {
    if (in_place()) return std::string_view(chunk.block.bytes.data(), chunk.output_size);
    return chunk.out;
  }

  // What a written chunk adds to the run, or how its write failed.
  void account(Chunk& chunk, bool written, int error) {
    if (!written) {
      result_.write_failed = true;
      result_.write_error = error;
      stop();
      return;
    }
    result_.counts.add(chunk.counts);
    chunk.compared_written = !chunk.compared.empty();
    for (const MissingCalculator& m : chunk.missing) add_missing(result_.missing, m);
    bytes_done_ += chunk.block.size;
    if (plan_.progress != nullptr) plan_.progress->advance(bytes_done_, result_.counts.claims);
    if (!chunk.stopped.empty()) {
      result_.stopped = chunk.stopped;
      stop();
    }
  }

  // Nothing more is read once the run has stopped.
  void stop() {
    stopped_ = true;
    std::lock_guard input_lock(input_mutex_);
    input_done_ = true;
  }

  BlockInput& input_;
  const int out_fd_;
  const PipelinePlan& plan_;
  const ClaimFormatEntry& writer_;

  std::mutex input_mutex_;
  bool input_done_ = false;
  std::size_t blocks_read_ = 0;

  // A chunk a thread and some more, up to 16: a thread fills a new one while one of its own
  // waits for an earlier chunk to be written.
  std::vector<Chunk> chunks_;
  std::mutex output_mutex_;
  std::condition_variable chunk_freed_;
  std::vector<Chunk*> free_;
  // Chunks in flight are at most all of them, so their numbers differ modulo their count.
  std::vector<Chunk*> ready_;
  bool writing_ = false;
  std::size_t blocks_written_ = 0;
  std::size_t bytes_done_ = 0;
  bool stopped_ = false;
  PipelineResult result_;
};

}  // namespace

PipelineResult run_pipeline(BlockInput& input, int out_fd, const PipelinePlan& plan) {
  const unsigned jobs = std::max(1u, plan.jobs);
  std::vector<WorkAreas> areas(jobs);
  if (plan.pricing != nullptr)
    for (WorkAreas& a : areas) a.pricer.emplace(plan.pricing->tables, *plan.pricing->modules);
  if (plan.proposed != nullptr)
    for (WorkAreas& a : areas)
      a.proposed_pricer.emplace(plan.proposed->tables, *plan.proposed->modules);
  Pipeline pipeline(input, out_fd, plan);
  {
    std::vector<std::jthread> threads;
    for (unsigned i = 1; i < jobs; ++i) threads.emplace_back([&, i] { pipeline.run(areas[i]); });
    pipeline.run(areas[0]);
  }
  PipelineResult& result = pipeline.result();
  if (plan.proposed != nullptr || plan.tallied) {
    // Into the largest thread's tally, which then need not be copied.
    auto largest = std::max_element(areas.begin(), areas.end(), [](const auto& a, const auto& b) {
      return a.tally.by_provider.size() < b.tally.by_provider.size();
    });
    result.compare = std::move(largest->tally);
    for (const WorkAreas& a : areas)
      if (&a != &*largest) result.compare.add(a.tally);
    pipeline.gather_compared(result.compare);
    result.compare.put_changed_in_input_order();
  }
  return std::move(result);
}

}  // namespace quorvelin
