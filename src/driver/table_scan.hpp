#pragma once
// The literal scan of a reference table. The first row of a code is searched from entry 1; then
// the run of rows of that code that follow one another is walked in table order, never past the
// table's last entry. Rows of the code that come after a row of another code are not seen: the
// loader neither sorts nor groups, and pricing has always taken only the first run. The lookup
// index finds the same run without the search; a lookup selects from the run either way.

#include <cstddef>
#include <optional>

#include "driver/lookup_index.hpp"

namespace quorvelin {

// Entry number (counted from 1) of the first row whose code equals `code`, or 0 when the table
// has none. A code of an entry that holds no record never equals a claim's code, whatever bytes
// the claim carries.
template <typename Table, typename CodeOf, typename Code>
std::size_t find_first_row(const Table& table, CodeOf code_of, const Code& code) {
  if (is_unloaded_code(code)) return 0;
  for (std::size_t n = 1; n <= Table::capacity; ++n)
    if (code_of(table.entry(n)) == code) return n;
  return 0;
}

// Hands `visit` the entries from `first` on, with their numbers, while they carry `code`.
template <typename Table, typename CodeOf, typename Code, typename Visit>
void walk_code_run(const Table& table, std::size_t first, CodeOf code_of, const Code& code,
                   Visit visit) {
  for (std::size_t n = first; n >= 1 && n <= Table::capacity; ++n) {
    const auto& row = table.entry(n);
    if (!(code_of(row) == code)) return;
    visit(row, n);
  }
}

// The runs of a table found by the scan, with the same answer as the index's lookup: the last
// row of the code's first run for which `take` holds.
template <typename Rows, typename Table>
struct ScannedRuns {
  const Table& table;

  struct Selected {
    std::optional<typename Rows::Row> row;
    std::size_t entry = 0;
    bool run = false;
  };

  template <typename Take>
  Selected last_row_of_run(const Text<Rows::kCodeWidth>& code, Take take) const {
    Selected selected;
    const std::size_t first = find_first_row(table, Rows::code, code);
    if (first == 0) return selected;
    selected.run = true;
    walk_code_run(table, first, Rows::code, code, [&](const auto& entry, std::size_t n) {
      const typename Rows::Row row = Rows::row(entry);
      if (take(row)) {
        selected.row = row;
        selected.entry = n;
      }
    });
    return selected;
  }
};

template <typename Rows, typename Table>
ScannedRuns<Rows, Table> scanned_runs(const Table& table) {
  return {table};
}

// Hands `select` the runs of `table`: through its index when one is given, by the scan
// otherwise.
template <typename Rows, typename Table, typename Index, typename Select>
auto select_from_runs(const Table& table, const Index* index, Select select) {
  if (index != nullptr) return select(index->lookup());
  return select(scanned_runs<Rows>(table));
}

}  // namespace quorvelin
