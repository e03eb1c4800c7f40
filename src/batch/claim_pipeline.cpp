#include "batch/claim_pipeline.hpp"

#include <algorithm>
#include <optional>

#include "batch/compare_columns.hpp"
#include "formats/claim_json.hpp"
#include "pipeline/block_claims.hpp"
#include "pipeline/ordered_workers.hpp"

namespace quorvelin {
namespace {

constexpr std::size_t kCsvBlockBytes = std::size_t{1} << 19;

// Each thread's own pricer (none when converting) and scratch.
struct WorkAreas {
  std::optional<Pricer> pricer;
  PricingTrace trace;
  RowScratch rows;
  // The other side of a comparison: its own pricer over its own tables and modules.
  std::optional<Pricer> proposed_pricer;
  PricingTrace proposed_trace;
  ClaimRecord proposed_claim;
  CompareTally tally;  // of the written chunks this thread took back
};

// What a block adds to the run.
struct BlockCounts {
  RunCounts counts;
  // Compared claims, counted by the thread that takes the chunk back once it has been written,
  // so that counting is shared by the threads and only written claims are counted.
  std::vector<ComparedEntry> compared;
  std::vector<MissingCalculator> missing;
};

using Chunk = WorkChunk<BlockCounts>;

class ClaimWork {
 public:
  explicit ClaimWork(const PipelinePlan& plan) : plan_(plan), writer_(claim_format(plan.to)) {}

  void process(Chunk& chunk, WorkAreas& areas) {
    BlockCounts& extra = chunk.extra;
    extra.counts = RunCounts{};
    extra.compared.clear();
    extra.missing.clear();
    read_block_claims(
        chunk.block, plan_.from, plan_.columns, areas.rows,
        [&](ClaimRecord& claim, std::size_t number) { handle(claim, number, chunk, areas); },
        chunk.stopped, chunk.output_size);
    chunk.in_place = in_place();
  }

  // What a written chunk adds to the run, in input order.
  void written(Chunk& chunk) {
    result_.counts.add(chunk.extra.counts);
    for (const MissingCalculator& m : chunk.extra.missing) add_missing(result_.missing, m);
    bytes_done_ += chunk.block.size;
    if (plan_.progress != nullptr) plan_.progress->advance(bytes_done_, result_.counts.claims);
    if (!chunk.stopped.empty()) result_.stopped = chunk.stopped;
  }

  static void take_back(Chunk& chunk, WorkAreas& areas) {
    for (const ComparedEntry& entry : chunk.extra.compared) areas.tally.count(entry);
  }

  PipelineResult& result() { return result_; }
  const ClaimFormatEntry& writer() const { return writer_; }

 private:
  // Prices the claim (unless converting) and writes it, unless it is a record priced in place.
  void handle(ClaimRecord& claim, std::size_t number, Chunk& chunk, WorkAreas& areas) {
    BlockCounts& extra = chunk.extra;
    const bool first = number == 1;
    if (plan_.pricing == nullptr) {
      ++extra.counts.claims;
      if (!in_place()) writer_.write_claim(chunk.out, claim, plan_.digits, first);
      return;
    }
    if (plan_.proposed != nullptr) {
      compare(claim, number, chunk, areas);
      return;
    }
    PricingTrace* trace = writer_.trace ? &areas.trace : nullptr;
    const PricingResult priced = areas.pricer->price(claim, trace);
    extra.counts.count(priced);
    // A priced run's figures are those of a comparison of its claims with themselves.
    if (plan_.tallied) extra.compared.push_back(compared_entry(priced, priced, number));
    if (priced.status == PricingStatus::kNotPriced)
      add_missing(extra.missing, {std::string(priced.calculator), 1, number,
                                  claim.hha_serv_thru_date.str(), std::string(priced.message)});
    if (!in_place()) writer_.write_priced(chunk.out, priced, plan_.digits, first);
  }

  // A record read is priced where it lies and written as it then stands.
  bool in_place() const {
    return plan_.from == ClaimFormat::kRecord && plan_.to == ClaimFormat::kRecord;
  }

  // Prices the claim as read under both sides, each from the same bytes, and writes the row.
  void compare(ClaimRecord& claim, std::size_t number, Chunk& chunk, WorkAreas& areas) {
    BlockCounts& extra = chunk.extra;
    const bool traced = plan_.full && writer_.trace;
    areas.proposed_claim = claim;
    const PricingResult current = areas.pricer->price(claim, traced ? &areas.trace : nullptr);
    const PricingResult proposed = areas.proposed_pricer->price(
        areas.proposed_claim, traced ? &areas.proposed_trace : nullptr);
    extra.counts.count(current);
    extra.compared.push_back(compared_entry(current, proposed, number));
    for (const PricingResult* side : {&current, &proposed}) {
      if (side->status != PricingStatus::kNotPriced) continue;
      std::string module(side->calculator);
      if (side == &proposed) module += " (proposed)";
      add_missing(extra.missing,
                  {module, 1, number, claim.hha_serv_thru_date.str(), std::string(side->message)});
    }
    append_compare_row(chunk.out, plan_.to,
                       {current, proposed, extra.compared.back(), plan_.digits}, plan_.full);
  }

  const PipelinePlan& plan_;
  const ClaimFormatEntry& writer_;
  std::size_t bytes_done_ = 0;
  PipelineResult result_;
};

}  // namespace

PipelineResult run_pipeline(BlockInput& input, BlockSink& output, const PipelinePlan& plan) {
  const unsigned jobs = std::max(1u, plan.jobs);
  std::vector<WorkAreas> areas(jobs);
  if (plan.pricing != nullptr)
    for (WorkAreas& a : areas) a.pricer.emplace(plan.pricing->tables, *plan.pricing->modules);
  if (plan.proposed != nullptr)
    for (WorkAreas& a : areas)
      a.proposed_pricer.emplace(plan.proposed->tables, *plan.proposed->modules);
  ClaimWork claims(plan);
  const bool counted = plan.proposed != nullptr || plan.tallied;
  OrderedWork<BlockCounts, WorkAreas> work;
  work.block_claims = claims.writer().block_claims;
  work.block_bytes = kCsvBlockBytes;
  work.process = [&](Chunk& chunk, WorkAreas& a) { claims.process(chunk, a); };
  work.written = [&](Chunk& chunk) { claims.written(chunk); };
  if (counted) work.take_back = ClaimWork::take_back;
  const OrderedOutcome outcome = run_ordered(input, output, areas, work);
  PipelineResult& result = claims.result();
  result.write_failed = outcome.write_failed;
  result.write_error = outcome.write_error;
  if (counted) {
    // Into the largest thread's tally, which then need not be copied.
    auto largest = std::max_element(areas.begin(), areas.end(), [](const auto& a, const auto& b) {
      return a.tally.by_provider.size() < b.tally.by_provider.size();
    });
    result.compare = std::move(largest->tally);
    for (const WorkAreas& a : areas)
      if (&a != &*largest) result.compare.add(a.tally);
    result.compare.put_changed_in_input_order();
  }
  return std::move(result);
}

}  // namespace quorvelin
