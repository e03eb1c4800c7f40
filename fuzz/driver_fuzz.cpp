// The driver and the calculator on an arbitrary claim against arbitrary tables. Input: a mode
// byte, the 650-byte claim, then either a few entries for each reference table (driver) or the
// wage-index record and the per-unit rates (calculator called directly). Missing bytes are
// blanks in the claim and hex FF in the tables. The driver prices each claim twice, by the literal
// scans and through the lookup index, and both must give the same bytes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <type_traits>
#include <utility>

#include "calculator/hhcal170.hpp"
#include "calculator/rules_2017.hpp"
#include "claim_invariants.hpp"
#include "driver/calculator_modules.hpp"
#include "driver/hhdrv170.hpp"
#include "driver/pricer.hpp"
#include "fuzz_support.hpp"
#include "records/bill_types.hpp"

namespace quorvelin::fuzz {
namespace {

constexpr std::uint8_t kCalculatorDirect = 1;  // mode bit: call HHCAL170 itself
constexpr std::uint8_t kEntriesAtTheEnd = 2;   // mode bit: the entries fill the tables' last rows
constexpr std::size_t kMostEntries = 8;
constexpr std::size_t kIndexesKept = 16;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Copies the next bytes into `to`, filling what the input lacks with `missing`.
  void bytes(void* to, std::size_t count, unsigned char missing) {
    const std::size_t have = at_ < size_ ? std::min(count, size_ - at_) : 0;
    std::memcpy(to, data_ + at_, have);
    std::memset(static_cast<char*>(to) + have, missing, count - have);
    at_ += have;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Tables {
  Guarded<MsaTable> msa;
  Guarded<CbsaTable> cbsa;
  Guarded<HrgTable> hrg;
  Guarded<RevTable> rev;
};

struct Areas {
  Guarded<HoldMsaRecord> hold_msa;
  Guarded<HoldCbsaRecord> hold_cbsa;
  Guarded<ClaimRecord> claim;
  Guarded<VersionArea> version;
  Guarded<RevDollRateUnits> units;
};

// The rows this input put into one table, so the next input starts from hex FF again and the
// rows can be checked to be unchanged after pricing.
template <typename Table>
struct Placed {
  std::size_t first = 1;
  std::size_t count = 0;
  std::remove_cvref_t<decltype(std::declval<Table&>().entry(1))> rows[kMostEntries];

  void place(Table& table, Input& input, bool at_the_end) {
    count = input.byte() % (kMostEntries + 1);
    first = at_the_end ? Table::capacity - count + 1 : 1;
    for (std::size_t i = 0; i < count; ++i) {
      input.bytes(&rows[i], sizeof rows[i], 0xFF);
      table.entry(first + i) = rows[i];
    }
  }
  void check_unchanged(const Table& table, const char* name) const {
    for (std::size_t i = 0; i < count; ++i)
      QUORVELIN_FUZZ_CHECK(std::memcmp(&table.entry(first + i), &rows[i], sizeof rows[i]) == 0,
                           "pricing never writes a table", name);
  }
  void clear(Table& table) const {
    for (std::size_t i = 0; i < count; ++i)
      std::memset(&table.entry(first + i), 0xFF, sizeof rows[i]);
  }
};

struct Run {
  Tables tables;
  Areas areas;
  Placed<CbsaTable> cbsa;
  Placed<HrgTable> hrg;
  Placed<RevTable> rev;
  CalculatorModules modules{""};  // no older calculator is installed
  CalculatorRoutes routes{kRates2017};
  PricingTrace trace;
  // Pricers over the tables of the last inputs priced through the index, by the rows placed
  // in them, the latest first: an input that places the same rows is priced with the same
  // index, as the claims of one run are. Building the index of full tables costs far more
  // than pricing a claim.
  std::list<std::pair<std::string, Pricer>> indexed;

  Run() {
    tables.msa.arm();
    tables.cbsa.arm();
    tables.hrg.arm();
    tables.rev.arm();
    std::memset(&tables.msa.area, 0, sizeof tables.msa.area);
    tables.cbsa.area.fill(0xFF);
    tables.hrg.area.fill(0xFF);
    tables.rev.area.fill(0xFF);
  }
};

Run& run() {
  static Run* the_run = new Run;  // lives for the whole fuzzing process
  return *the_run;
}

template <typename Table>
void append_placed(std::string& key, const Placed<Table>& placed) {
  key.append(reinterpret_cast<const char*>(&placed.count), sizeof placed.count);
  key.append(reinterpret_cast<const char*>(placed.rows), placed.count * sizeof placed.rows[0]);
}

// A pricer over a copy of the tables as this input placed them, with their index.
Pricer& indexed_pricer(Run& r, bool at_the_end) {
  std::string rows(1, at_the_end ? 'E' : 'S');
  append_placed(rows, r.cbsa);
  append_placed(rows, r.hrg);
  append_placed(rows, r.rev);
  for (auto at = r.indexed.begin(); at != r.indexed.end(); ++at)
    if (at->first == rows) {
      r.indexed.splice(r.indexed.begin(), r.indexed, at);
      return r.indexed.front().second;
    }
  auto tables = make_reference_tables();
  tables->cbsa = r.tables.cbsa.area;
  tables->msa = r.tables.msa.area;
  tables->hrg = r.tables.hrg.area;
  tables->rev = r.tables.rev.area;
  if (r.indexed.size() == kIndexesKept) r.indexed.pop_back();
  r.indexed.emplace_front(std::move(rows),
                          Pricer(make_pricing_tables(std::move(tables)), r.modules));
  return r.indexed.front().second;
}

void check_guards(const Run& r) {
  r.tables.msa.check_guards("MSA table");
  r.tables.cbsa.check_guards("CBSA table");
  r.tables.hrg.check_guards("HRG table");
  r.tables.rev.check_guards("revenue table");
  r.areas.hold_msa.check_guards("HOLD-MSA-RECORD");
  r.areas.hold_cbsa.check_guards("HOLD-CBSA-RECORD");
  r.areas.claim.check_guards("claim record");
  r.areas.version.check_guards("VERSION-AREA");
  r.areas.units.check_guards("WK-REV-DOLL-RATE-UNITS");
}

void price_by_the_driver(Run& r, Input& input, bool at_the_end) {
  r.cbsa.place(r.tables.cbsa.area, input, at_the_end);
  r.hrg.place(r.tables.hrg.area, input, at_the_end);
  r.rev.place(r.tables.rev.area, input, at_the_end);

  const ClaimRecord before = r.areas.claim.area;
  DriverOptions options;
  options.trace = &r.trace;
  const DriverOutcome outcome =
      HHDRV170(r.areas.hold_msa.area, r.tables.msa.area, r.areas.hold_cbsa.area, r.tables.cbsa.area,
               r.tables.hrg.area, r.tables.rev.area, r.areas.claim.area, r.areas.version.area,
               r.routes, r.modules, options);
  const ClaimRecord& after = r.areas.claim.area;
  const bool calculated = outcome.in_process;
  check_priced_claim(before, after, calculated);
  QUORVELIN_FUZZ_CHECK(r.areas.version.area.driver_version.equals("D2017.0"),
                       "the driver writes its version", "");
  QUORVELIN_FUZZ_CHECK(r.areas.version.area.calculator_version.equals("C2017.0") == calculated,
                       "the calculator's version is written exactly when it ran", "");
  QUORVELIN_FUZZ_CHECK(outcome.calculator_missing == (!outcome.calculator.empty() && !calculated),
                       "every older calculator is missing here", std::string(outcome.calculator));
  // A wage index is copied with its last character forced to a plain digit.
  const char last = r.areas.hold_cbsa.area.hold_cbsa_wageind.digits[5];
  QUORVELIN_FUZZ_CHECK(last >= '0' && last <= '9', "the wage index used ends in a digit",
                       shown(r.areas.hold_cbsa.area.hold_cbsa_wageind.view()));
  if (calculated && is_final_claim_bill(after.hha_tob)) {
    // Every line passed the rate lookup, whose rates are stored with a plain last digit.
    for (const RevenueLine& line : after.hha_revenue_data) {
      const char rate_last = line.hha_revenue_doll_rate.digits[8];
      QUORVELIN_FUZZ_CHECK(rate_last >= '0' && rate_last <= '9',
                           "a per-visit rate from the table ends in a digit",
                           shown(line.hha_revenue_doll_rate.view()));
    }
  }
  // The same claim priced as the front ends price it, through the index of the same tables,
  // comes out byte for byte the same.
  Pricer& pricer = indexed_pricer(r, at_the_end);
  ClaimRecord indexed_claim = before;
  PricingTrace indexed_trace;
  const PricingResult indexed = pricer.price(indexed_claim, &indexed_trace);
  QUORVELIN_FUZZ_CHECK(
      std::memcmp(&indexed_claim, &after, sizeof after) == 0 &&
          std::memcmp(&pricer.hold_cbsa(), &r.areas.hold_cbsa.area, sizeof(HoldCbsaRecord)) == 0 &&
          indexed.calculator == outcome.calculator,
      "the indexed and the literal lookups agree",
      "return codes " + std::string(after.hha_outputs.hha_rtc.view()) + " and " +
          std::string(indexed_claim.hha_outputs.hha_rtc.view()));
  r.cbsa.check_unchanged(r.tables.cbsa.area, "CBSA table");
  r.hrg.check_unchanged(r.tables.hrg.area, "HRG table");
  r.rev.check_unchanged(r.tables.rev.area, "revenue table");
  r.cbsa.clear(r.tables.cbsa.area);
  r.hrg.clear(r.tables.hrg.area);
  r.rev.clear(r.tables.rev.area);
}

void price_by_the_calculator(Run& r, Input& input) {
  input.bytes(&r.areas.hold_cbsa.area, sizeof(HoldCbsaRecord), ' ');
  input.bytes(&r.areas.units.area, sizeof(RevDollRateUnits), '0');
  const HoldCbsaRecord hold_before = r.areas.hold_cbsa.area;
  const RevDollRateUnits units_before = r.areas.units.area;
  const ClaimRecord before = r.areas.claim.area;
  HHCAL170(r.areas.claim.area, r.areas.version.area, r.areas.hold_cbsa.area, r.areas.units.area,
           kRules2017, &r.trace);
  check_priced_claim(before, r.areas.claim.area, true);
  QUORVELIN_FUZZ_CHECK(r.areas.version.area.calculator_version.equals("C2017.0"),
                       "the calculator writes its version", "");
  QUORVELIN_FUZZ_CHECK(
      std::memcmp(&hold_before, &r.areas.hold_cbsa.area, sizeof hold_before) == 0 &&
          std::memcmp(&units_before, &r.areas.units.area, sizeof units_before) == 0,
      "the calculator only reads the wage index and the per-unit rates", "");
}

}  // namespace
}  // namespace quorvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvelin;
  using namespace quorvelin::fuzz;
  Run& r = run();
  Input input(data, size);
  const std::uint8_t mode = input.byte();
  r.areas.hold_msa.arm();
  r.areas.hold_cbsa.arm();
  r.areas.claim.arm();
  r.areas.version.arm();
  r.areas.units.arm();
  reset_hold_records(r.areas.hold_msa.area, r.areas.hold_cbsa.area);
  std::memset(&r.areas.version.area, 0, sizeof(VersionArea));
  std::memset(&r.areas.units.area, 0, sizeof(RevDollRateUnits));
  input.bytes(&r.areas.claim.area, sizeof(ClaimRecord), ' ');
  if (mode & kCalculatorDirect)
    price_by_the_calculator(r, input);
  else
    price_by_the_driver(r, input, (mode & kEntriesAtTheEnd) != 0);
  check_guards(r);
  return 0;
}
