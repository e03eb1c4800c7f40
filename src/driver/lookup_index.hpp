#pragma once
// The first run of each code of the reference tables, found without a scan from entry 1, and
// the rows of each table in the compact form its lookup reads. A lookup selects from the run of
// its code in table order, so it selects the same row as the literal scan. Built once after the
// tables are loaded; it describes those tables as they were then, so a reload needs a new index.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "driver/revenue_rate_columns.hpp"
#include "records/dates.hpp"
#include "records/reference_tables.hpp"
#include "records/table_traits.hpp"

namespace quorvelin {

// Where the first run of a code lies: the entries before `end` (counted from 0, so entry
// `end` counted from 1 is the run's last) and how many of them carry the code one after
// another. No rows when the table holds none of the code.
struct CodeRun {
  std::uint32_t end = 0;
  std::uint32_t rows = 0;
};

// Nothing kept in a slot beyond the code's run.
struct NoRow {};

// Codes of N characters hashed with open addressing, the slots at most three quarters full.
// Unloaded (hex FF) entries are left out: they never match. Each slot may keep a copy of the
// last row of its run (`Last`), so that the probe that finds the code also reads that row.
template <std::size_t N, typename Last = NoRow>
class CodeIndex {
  static_assert(N >= 1 && N <= 7);

 public:
  // Even an index of no table has its empty slots, so a lookup never tests for none. It is
  // copied rather than moved, which would leave one without.
  CodeIndex() { reserve(1); }
  CodeIndex(const CodeIndex&) = default;
  CodeIndex& operator=(const CodeIndex&) = default;

  template <typename Table, typename CodeOf>
  static CodeIndex of_table(const Table& table, CodeOf code_of) {
    // Sized by the runs of loaded entries (no fewer than the codes), not by the table's
    // capacity, which most tables fill a small part of; twice the room keeps probes short.
    std::size_t runs = 0;
    for (std::size_t n = 1; n <= Table::capacity; ++n) {
      const Text<N>& code = code_of(table.entry(n));
      runs += !is_unloaded_code(code) &&
              (n == 1 || key_of(code_of(table.entry(n - 1))) != key_of(code));
    }
    CodeIndex index;
    index.reserve(2 * runs);
    // In table order, so the entry kept for a code is its first; the run is counted on from
    // it while the entries carry the code.
    Slot* run = nullptr;
    for (std::size_t n = 1; n <= Table::capacity; ++n) {
      const Text<N>& code = code_of(table.entry(n));
      if (run != nullptr && run->key == key_of(code)) {
        ++run->run.end;
        ++run->run.rows;
        continue;
      }
      run = is_unloaded_code(code) ? nullptr : index.add_if_new(key_of(code), n);
    }
    return index;
  }

  // A slot of a power-of-two size is found by a shift.
  struct alignas(std::is_empty_v<Last> ? 16 : std::bit_ceil(16 + sizeof(Last))) Slot {
    std::uint64_t key = 0;
    CodeRun run;  // no rows: empty
    [[no_unique_address]] Last last{};
  };

  // What a probe reads of the index, copied where a lookup of several codes holds it: the
  // claim's fields it writes between probes could otherwise be the index's, as far as the
  // compiler knows, and it would read them again.
  struct Probe {
    const Slot* slots;
    std::size_t mask;
    int shift;

    // The slot of `code`, or an empty one (no rows) when the table holds none of it.
    const Slot& slot_of(const Text<N>& code) const {
      const std::uint64_t key = key_of(code);
      for (std::size_t s = home(key, shift);; s = (s + 1) & mask) {
        const Slot& slot = slots[s];
        if (slot.key == key || slot.key == 0) return slot;
      }
    }

    // The slot of `code`, nullptr when the table holds none of it. A code's slot is told by
    // its key alone, the end of a probe by an empty slot's key.
    const Slot* find(const Text<N>& code) const {
      const std::uint64_t key = key_of(code);
      std::size_t s = home(key, shift);
      while (slots[s].key != key) {
        if (slots[s].key == 0) return nullptr;
        s = (s + 1) & mask;
      }
      return &slots[s];
    }
  };

  Probe probe() const { return {slots_.data(), mask_, shift_}; }
  const Slot& slot_of(const Text<N>& code) const { return probe().slot_of(code); }

  CodeRun run_of(const Text<N>& code) const { return slot_of(code).run; }

  // Hands `keep` the run and the kept row of every code, to fill the row in.
  template <typename Keep>
  void keep_last_rows(Keep keep) {
    for (Slot& slot : slots_)
      if (slot.run.rows != 0) keep(slot.run, slot.last);
  }

  // Entry number (from 1) of the first row of `code`, 0 when the table holds none.
  std::size_t first_entry(const Text<N>& code) const {
    const CodeRun run = run_of(code);
    return run.rows == 0 ? 0 : run.end - run.rows + 1;
  }

  std::size_t codes() const { return codes_; }

  // How many slots past its home the probe for `code` steps, to its slot or to the empty slot
  // that says the table holds none of it: codes whose homes collide take more than none.
  std::size_t steps_from_home(const Text<N>& code) const {
    const std::uint64_t key = key_of(code);
    std::size_t steps = 0;
    for (std::size_t s = home(key, shift_); slots_[s].key != key && slots_[s].key != 0;
         s = (s + 1) & mask_)
      ++steps;
    return steps;
  }

 private:
  // The N characters as one number: equal keys are equal codes. Only equality and the hash
  // read it, so the bytes stay in memory order. A bit above the characters makes every code's
  // key other than an empty slot's 0.
  static std::uint64_t key_of(const Text<N>& code) {
    std::uint64_t key = 0;
    std::memcpy(&key, code.chars, N);
    return key | std::uint64_t{1} << (8 * N);
  }
  static std::size_t home(std::uint64_t key, int shift) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
  }
  void reserve(std::size_t count) {
    std::size_t size = 8;
    int bits = 3;
    while (size * 3 < count * 4) {
      size *= 2;
      ++bits;
    }
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64 - bits;
    codes_ = 0;
  }
  // The slot of a code seen for the first time, nullptr when it was seen before.
  Slot* add_if_new(std::uint64_t key, std::size_t entry) {
    for (std::size_t s = home(key, shift_);; s = (s + 1) & mask_) {
      Slot& slot = slots_[s];
      if (slot.run.rows == 0) {
        slot = {key, {static_cast<std::uint32_t>(entry), 1}, {}};
        ++codes_;
        return &slot;
      }
      if (slot.key == key) return nullptr;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t codes_ = 0;
};

// The codes of a table with, for every entry, what its lookup reads of it (`Row`), so that a
// lookup walks a short array rather than the table's wide rows.
template <std::size_t N, typename Row>
struct RunIndex {
  CodeIndex<N, Row> by_code;
  std::vector<Row> rows;  // rows[n - 1] describes entry n

  // Copied rather than moved, as its code index is, so the rows always go with the codes.
  RunIndex() = default;
  RunIndex(const RunIndex&) = default;
  RunIndex& operator=(const RunIndex&) = default;

  template <typename Table, typename CodeOf, typename RowOf>
  static RunIndex of_table(const Table& table, CodeOf code_of, RowOf row_of) {
    RunIndex index(table, code_of);
    // The row of an unloaded entry is never read: no code's run holds it.
    index.rows.resize(Table::capacity);
    for (std::size_t n = 1; n <= Table::capacity; ++n)
      if (!is_unloaded_code(code_of(table.entry(n)))) index.rows[n - 1] = row_of(table.entry(n));
    index.by_code.keep_last_rows(
        [&index](const CodeRun& run, Row& last) { last = index.rows[run.end - 1]; });
    return index;
  }

  // A row a lookup selected and the entry number (from 1) it describes; `run` says whether
  // the table holds any row of the code.
  struct Selected {
    const Row* row;
    std::size_t entry;
    bool run;
  };

  // What a lookup reads of the index, held by a lookup of several codes (see Probe).
  struct Lookup {
    typename CodeIndex<N, Row>::Probe probe;
    const Row* rows;

    // The last row of the first run of `code` for which `take` holds (no row when none does
    // or the table holds no row of the code). The run is searched from its end, whose row is
    // kept in the code's slot: most lookups take it.
    template <typename Take>
    Selected last_row_of_run(const Text<N>& code, Take take) const {
      const auto* slot = probe.find(code);
      if (slot == nullptr) return {nullptr, 0, false};
      if (take(slot->last)) return {&slot->last, slot->run.end, true};
      const CodeRun run = slot->run;
      const Row* const first = rows + (run.end - run.rows);
      for (const Row* row = rows + (run.end - 1); row != first;)
        if (take(*--row)) return {row, static_cast<std::size_t>(row - rows) + 1, true};
      return {nullptr, 0, true};
    }
  };

  Lookup lookup() const { return {by_code.probe(), rows.data()}; }

  template <typename Take>
  Selected last_row_of_run(const Text<N>& code, Take take) const {
    return lookup().last_row_of_run(code, take);
  }

 private:
  // The codes built where they are kept: an index is copied rather than moved.
  template <typename Table, typename CodeOf>
  RunIndex(const Table& table, CodeOf code_of)
      : by_code(CodeIndex<N, Row>::of_table(table, code_of)) {}
};

// A row of an effective date and one six-digit figure (a wage index, a weight), the figure's
// last character forced and then tested, as the lookups take it.
struct DatedFigureRow {
  DateKey effective;
  Unsigned<6, 4> figure;
  bool figure_numeric;
};

inline DatedFigureRow dated_figure_row(const Text<8>& effective, Unsigned<6, 4> figure) {
  figure.force_last_digit();
  return {date_order_key(effective), figure, figure.numeric()};
}

// The two rates of one choice of columns and whether both are numbers, side by side as the
// lookup reads them.
struct ColumnRates {
  LineRates rates;
  bool numeric;
};

// A revenue row: its effective date and, for each choice of columns, the two rates as stored.
struct RevenueRateRow {
  DateKey effective;
  ColumnRates columns[kRateColumnChoices];
};

inline RevenueRateRow revenue_rate_row(const RevTableEntry& e) {
  RevenueRateRow row{};
  row.effective = date_order_key(e.*TableTraits<RevTableEntry>::effective_date);
  for (int c = 0; c < kRateColumnChoices; ++c) {
    const LineRates rates = forced_line_rates(e, static_cast<RateColumns>(c));
    row.columns[c] = {rates, line_rates_numeric(rates)};
  }
  return row;
}

// What the lookups read of each table: the code of an entry and its row in the form above. The
// index keeps the rows of every entry; the literal scan forms the rows of the run it walks.
// The code and effective date of an entry are its table's traits; the figure is the lookup's.
template <typename Entry, Unsigned<6, 4> Entry::*Figure>
struct DatedFigureRows {
  using Traits = TableTraits<Entry>;
  static constexpr std::size_t kCodeWidth = sizeof((Entry{}.*Traits::code).chars);
  using Row = DatedFigureRow;
  static const auto& code(const Entry& e) { return e.*Traits::code; }
  static Row row(const Entry& e) { return dated_figure_row(e.*Traits::effective_date, e.*Figure); }
};

using CbsaRows = DatedFigureRows<CbsaEntry, &CbsaEntry::cbsax_wage_index>;
using MsaRows = DatedFigureRows<MsaEntry, &MsaEntry::tb_wageind>;
// The first weight of a case-mix row.
using HrgRows = DatedFigureRows<HrgTableEntry, &HrgTableEntry::tb_hrg_wgts>;

struct RevRows {
  static constexpr std::size_t kCodeWidth = 4;
  using Row = RevenueRateRow;
  static const Text<4>& code(const RevTableEntry& e) { return e.*TableTraits<RevTableEntry>::code; }
  static Row row(const RevTableEntry& e) { return revenue_rate_row(e); }
};

template <typename Rows>
using IndexOf = RunIndex<Rows::kCodeWidth, typename Rows::Row>;

using WageIndexIndex = IndexOf<CbsaRows>;
using MsaIndex = IndexOf<MsaRows>;
using CaseMixIndex = IndexOf<HrgRows>;
using RevenueRateIndex = IndexOf<RevRows>;

struct LookupIndex {
  WageIndexIndex cbsa;
  MsaIndex msa;
  CaseMixIndex hrg;
  RevenueRateIndex rev;
};

LookupIndex build_lookup_index(const CbsaTable& cbsa, const MsaTable& msa, const HrgTable& hrg,
                               const RevTable& rev);

}  // namespace quorvelin
