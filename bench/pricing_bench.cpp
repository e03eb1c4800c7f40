// Claims per second in memory on one core: the driver (checks, lookups and the 2017
// calculator) with literal scans and with the lookup index, and the calculator alone, on
// reference tables filled to capacity with the claims' codes spread over them.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "bench_data.hpp"
#include "calculator/hhcal170.hpp"
#include "calculator/rules_2017.hpp"
#include "driver/case_mix_weight_lookup.hpp"
#include "driver/claim_checks.hpp"
#include "driver/hhdrv170.hpp"
#include "driver/pricer.hpp"
#include "driver/revenue_rate_lookup.hpp"
#include "driver/wage_index_lookup.hpp"
#include "tables/reference_data.hpp"

namespace quorvelin {
namespace {

// 65,536 claims of 650 bytes, about 43 MB, which the benchmarks go round in turn.
constexpr std::size_t kClaims = 1 << 16;

// Storage the driver is handed by reference along with a claim. It is reused from claim to claim,
// so reset() must run before each one.
struct WorkAreas {
  HoldMsaRecord hold_msa;
  HoldCbsaRecord hold_cbsa;
  VersionArea version;
};

void reset(WorkAreas& areas) {
  reset_hold_records(areas.hold_msa, areas.hold_cbsa);
  std::memset(&areas.version, 0, sizeof(areas.version));
}

// Full-capacity tables through the loader, from files written once to a temporary folder.
struct BenchData {
  std::shared_ptr<const PricingTables> pricing;
  std::vector<ClaimRecord> claims;

  // Order matters here: the files are written, the variables naming them set, the tables loaded,
  // and only then is the folder removed. The claims come last and draw from the codes of the same
  // generated files, so their areas and groups have rows in the tables.
  BenchData() {
    const bench::FullCapacityFiles files = bench::full_capacity_files();
    char folder_template[] = "/tmp/quorvelin-bench-XXXXXX";
    // mkdtemp fills in the X characters in place, so the template has to be a writable array and
    // not a string literal.
    const std::filesystem::path folder = ::mkdtemp(folder_template);
    bench::write_lines(folder / "CBSAX.txt", files.cbsa_lines);
    bench::write_lines(folder / "HRG.txt", files.hrg_lines);
    bench::write_lines(folder / "REV.txt", files.rev_lines);
    ::setenv("CBSAXFILE", (folder / "CBSAX.txt").c_str(), 1);
    ::setenv("HRGFILE", (folder / "HRG.txt").c_str(), 1);
    ::setenv("REVFILE", (folder / "REV.txt").c_str(), 1);
    auto tables = make_reference_tables();
    FileErrors errors{};
    // No paths are passed, so the three environment variables set above must already point at the
    // generated files.
    load_reference_tables(*tables, errors);
    // Removed before the errors are looked at, so that a failed load leaves no folder behind
    // either.
    std::filesystem::remove_all(folder);
    if (errors.any()) {
      std::cerr << "pricing_bench: the full-capacity files did not load\n";
      std::exit(1);
    }
    pricing = make_pricing_tables(std::move(tables));
    // The seed and the numbering from 1 match write_claims() in make_bench_files.cpp.
    bench::Random random(170);
    claims.reserve(kClaims);
    for (std::size_t n = 0; n < kClaims; ++n)
      claims.push_back(bench::make_claim(random, files.codes, n + 1));
  }
};

// Built on the first call and shared by the benchmarks after that. Callers fetch it before their
// timed loop, so loading and claim generation are not measured.
const BenchData& data() {
  static const BenchData instance;
  return instance;
}

// Prices the claims in turn, counting the paid ones beside the speed.
template <typename Price>
void price_claims(benchmark::State& state, Price price) {
  const BenchData& d = data();
  ClaimRecord claim;
  std::size_t n = 0;
  std::size_t paid = 0;
  for (auto _ : state) {
    // Pricing writes its results into the claim, so each iteration starts from a fresh copy and
    // the shared claims stay unpriced. The copy is part of the measured time.
    claim = d.claims[n];
    n = (n + 1) % kClaims;
    price(claim);
    paid += claim.hha_outputs.hha_total_payment.value().is_positive() ? 1 : 0;
    // Keeps the compiler from dropping the pricing work as unused.
    benchmark::DoNotOptimize(claim);
  }
  // One claim is priced per iteration, so items per second reads as claims per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  // A share far from its usual value shows that claims are being turned away early, which would
  // make the speed misleading. The divisor falls back to 1 when there were no iterations.
  state.counters["paid_share"] =
      static_cast<double>(paid) / static_cast<double>(state.iterations() ? state.iterations() : 1);
}

// The driver's own literal scans, without the index: what the index is measured against.
void BM_DriverLiteralScan(benchmark::State& state) {
  const PricingTables& pricing = *data().pricing;
  const ReferenceTables& t = *pricing.tables;
  CalculatorModules modules("");
  WorkAreas areas;
  price_claims(state, [&](ClaimRecord& claim) {
    // Clearing the work areas is needed for each claim and so counts in the time.
    reset(areas);
    HHDRV170(areas.hold_msa, t.msa, areas.hold_cbsa, t.cbsa, t.hrg, t.rev, claim, areas.version,
             pricing.routes, modules);
  });
}
BENCHMARK(BM_DriverLiteralScan);

// Claims as every front end prices them.
void BM_DriverIndexed(benchmark::State& state) {
  CalculatorModules modules("");
  // Constructed once outside the loop, so only price() is measured.
  Pricer pricer(data().pricing, modules);
  price_claims(state, [&](ClaimRecord& claim) { pricer.price(claim); });
}
BENCHMARK(BM_DriverIndexed);

// The calculator alone, on claims the driver's checks and lookups have prepared.
struct CalculatorInput {
  ClaimRecord claim;
  HoldCbsaRecord hold_cbsa;
  RevDollRateUnits units;
  ClaimFacts facts;
};

// Takes each claim through the checks and the three lookups in order, going on only while the
// return code is "00". Claims that any step rejects are left out, so the calculator is timed only
// on claims that reach it.
std::vector<CalculatorInput> calculator_inputs() {
  const BenchData& d = data();
  std::vector<CalculatorInput> inputs;
  for (const ClaimRecord& original : d.claims) {
    // The facts are taken from the claim as generated, before its outputs are reset.
    CalculatorInput in{original, {}, {}, claim_facts(original)};
    WorkAreas areas;
    reset(areas);
    in.hold_cbsa = areas.hold_cbsa;
    for (auto& rate : in.units.wk_rev_doll_rate_units) rate.zero();
    in.claim.hha_outputs.reset();
    if (!check_claim(in.claim, in.facts)) continue;
    const ReferenceTables& t = *d.pricing->tables;
    const LookupIndex& index = d.pricing->index;
    lookup_cbsa_wage_index(in.claim, t.cbsa, in.hold_cbsa, in.facts, &index.cbsa);
    if (in.claim.rtc_is("00")) lookup_case_mix_weights(in.claim, t.hrg, in.facts, &index.hrg);
    if (in.claim.rtc_is("00"))
      lookup_revenue_rates(in.claim, t.rev, in.units, in.facts, &index.rev);
    if (in.claim.rtc_is("00")) inputs.push_back(in);
  }
  return inputs;
}

void BM_Calculator(benchmark::State& state) {
  // The library may call this function several times while settling on an iteration count; being
  // static, the inputs are prepared only once.
  static const std::vector<CalculatorInput> inputs = calculator_inputs();
  VersionArea version;
  std::memset(&version, 0, sizeof(version));
  ClaimRecord claim;
  std::size_t n = 0;
  for (auto _ : state) {
    const CalculatorInput& in = inputs[n];
    n = (n + 1) % inputs.size();
    // Only the claim is copied, since the calculator writes to it; the other prepared inputs are
    // reached through a const reference and serve again on the next round.
    claim = in.claim;
    HHCAL170(claim, version, in.hold_cbsa, in.units, kRules2017, in.facts, nullptr);
    benchmark::DoNotOptimize(claim);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Calculator);

// Times one whole build of the index over the full tables, including the release of the previous
// iteration's memory, and reports time per build, not claims per second.
void BM_BuildLookupIndex(benchmark::State& state) {
  const BenchData& d = data();
  for (auto _ : state) {
    const ReferenceTables& t = *d.pricing->tables;
    LookupIndex index = build_lookup_index(t.cbsa, t.msa, t.hrg, t.rev);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_BuildLookupIndex);

}  // namespace
}  // namespace quorvelin

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
