#pragma once
// The one scan behind every reference table lookup. The first row of a code is searched from
// entry 1; then the run of rows of that code that follow one another is walked in table order,
// never past the table's last entry. Rows of the code that come after a row of another code are
// not seen: the loader neither sorts nor groups, and pricing has always taken only the first run.

#include <cstddef>

#include "driver/lookup_index.hpp"

namespace quorvelin {

enum class ScanStep { kNext, kStop };

// An entry that holds no record is hex FF throughout; its code never equals a claim's code,
// whatever bytes the claim carries.
template <typename Code>
bool is_unloaded_code(const Code& code) {
  for (char c : code.chars)
    if (static_cast<unsigned char>(c) != 0xFF) return false;
  return true;
}

template <typename Code>
bool code_matches(const Code& entry_code, const Code& code) {
  return entry_code == code && !is_unloaded_code(entry_code);
}

// Entry number (counted from 1) of the first row whose code equals `code`, or 0 when the table
// has none. The index of the first entry of each code stands in for this search where the
// caller has one: the walk below gives the same result from the same first entry.
template <typename Table, typename CodeOf, typename Code>
std::size_t find_first_row(const Table& table, CodeOf code_of, const Code& code) {
  for (std::size_t n = 1; n <= Table::capacity; ++n)
    if (code_matches(code_of(table.entry(n)), code)) return n;
  return 0;
}

// Hands `visit` the entries from `first` on while they carry `code`, until it says stop.
template <typename Table, typename CodeOf, typename Code, typename Visit>
void walk_code_run(const Table& table, std::size_t first, CodeOf code_of, const Code& code,
                   Visit visit) {
  // An entry equal to a code that is not hex FF throughout is not hex FF throughout either, so
  // the walk compares codes only.
  if (is_unloaded_code(code)) return;
  for (std::size_t n = first; n >= 1 && n <= Table::capacity; ++n) {
    const auto& row = table.entry(n);
    if (!(code_of(row) == code)) return;
    if (visit(row) == ScanStep::kStop) return;
  }
}

// The whole lookup scan, its first row from `index` when one is given. Returns false when the
// table holds no row of the code.
template <typename Table, typename CodeOf, std::size_t N, typename Visit>
bool scan_code_rows(const Table& table, CodeOf code_of, const Text<N>& code, Visit visit,
                    const CodeIndex<N>* index = nullptr) {
  const std::size_t first =
      index != nullptr ? index->first_entry(code) : find_first_row(table, code_of, code);
  if (first == 0) return false;
  walk_code_run(table, first, code_of, code, visit);
  return true;
}

}  // namespace quorvelin
