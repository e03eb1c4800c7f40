// The reference file loader on arbitrary bytes. The first byte chooses the file (CBSAX, HRG or
// REV), the rest is its content; the other two files are empty. Every entry is checked against
// the line it came from: the named fields as read, the weights and rates with a plain last
// digit, the separators and every entry after the last line still hex FF, and nothing written
// around the tables.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "fuzz_support.hpp"
#include "tables/reference_data.hpp"
#include "tables/text_file.hpp"

namespace quorvelin::fuzz {
namespace {

// Every byte of the area is `byte`.
bool filled_with(const void* area, std::size_t size, unsigned char byte) {
  static const std::string ff(sizeof(HrgTable), '\xFF');
  static const std::string zero(sizeof(HrgTable), '\0');
  const std::string& same = byte == 0xFF ? ff : zero;
  for (std::size_t at = 0; at < size; at += same.size()) {
    const std::size_t piece = std::min(same.size(), size - at);
    if (std::memcmp(static_cast<const char*>(area) + at, same.data(), piece) != 0) return false;
  }
  return true;
}

template <typename TableT>
bool all_ff(const TableT& table) {
  return filled_with(&table, sizeof(TableT), 0xFF);
}

// What the loader must have made of one record, field by field of the entry's own layout.
CbsaEntry expected_entry(const CbsaEntry& record) {
  CbsaEntry e = record;
  std::memset(&e.sep_5, 0xFF, 1);
  std::memset(&e.sep_14, 0xFF, 1);
  return e;
}

HrgTableEntry expected_entry(const HrgTableEntry& record) {
  HrgTableEntry e = record;
  for (Filler<1>* sep : {&e.sep_5, &e.sep_14, &e.sep_21, &e.sep_27}) std::memset(sep, 0xFF, 1);
  e.tb_hrg_wgts.force_last_digit();
  e.tb_hrg_wgts2.force_last_digit();
  return e;
}

RevTableEntry expected_entry(const RevTableEntry& record) {
  RevTableEntry e = record;
  for (Filler<1>* sep : {&e.sep_4, &e.sep_13, &e.sep_23, &e.sep_33, &e.sep_43, &e.sep_53, &e.sep_63,
                         &e.sep_73, &e.sep_83})
    std::memset(sep, 0xFF, 1);
  for (Unsigned<9, 2>* rate :
       {&e.tb_rev_doll_rate_nrural, &e.tb_rev_doll_rate_rural, &e.tb_doll_rate_nrural_nosubmit,
        &e.tb_doll_rate_rural_nosubmit, &e.tb_rev_udoll_rate_nrural, &e.tb_rev_udoll_rate_rural,
        &e.tb_udoll_rate_nrural_nosubmit, &e.tb_udoll_rate_rural_nosubmit})
    rate->force_last_digit();
  return e;
}

// The lines of the file as records: no newline, a CR before it dropped when the line fits,
// blanks to the record length.
template <typename TableT>
std::size_t check_loaded(const TableT& table, std::string_view text, std::size_t record_length,
                         const char* name) {
  using Entry = std::remove_cvref_t<decltype(table.entry(1))>;
  std::size_t n = 0;
  while (!text.empty() && n < TableT::capacity) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    std::string record(line.substr(0, record_length));
    if (!line.empty() && line.back() == '\r' && line.size() <= record_length) record.pop_back();
    record.resize(record_length, ' ');
    Entry from_record;
    std::memcpy(&from_record, record.data(), sizeof(Entry));
    const Entry expected = expected_entry(from_record);
    ++n;
    QUORVELIN_FUZZ_CHECK(
        std::memcmp(&table.entry(n), &expected, sizeof(Entry)) == 0,
        "each entry holds its record's fields",
        std::string(name) + " entry " + std::to_string(n) + " from line " + shown(line));
  }
  const std::size_t rest = TableT::capacity - n;
  QUORVELIN_FUZZ_CHECK(rest == 0 || filled_with(&table.entry(n + 1), rest * sizeof(Entry), 0xFF),
                       "entries after the last record stay hex FF", name);
  return n;
}

// More records than the table holds: a capacity error, and the rest of the file not loaded.
bool beyond_capacity(std::string_view text, std::size_t capacity) {
  std::size_t lines = 0;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (++lines > capacity) return true;
  }
  return false;
}

// Number (from 1) of the first line longer than a record may run, or 0; `before` is the text
// of the lines ahead of it, the ones that can load.
std::size_t first_overlong_line(std::string_view text, std::size_t record_length,
                                std::string_view& before) {
  before = text;
  std::size_t number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    ++number;
    const std::size_t newline = text.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    if (end - at > record_length + kLineSlack) {
      before = text.substr(0, at);
      return number;
    }
    at = end + 1;
  }
  return 0;
}

}  // namespace
}  // namespace quorvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvelin;
  using namespace quorvelin::fuzz;
  static MemoryFile* content = new MemoryFile("reference");
  static MemoryFile* empty = new MemoryFile("empty");
  static Guarded<ReferenceTables>* guarded = new Guarded<ReferenceTables>;
  if (size == 0) return 0;
  const int which = data[0] % 3;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  content->assign(data + 1, size - 1);

  ReferencePaths paths{empty->path(), empty->path(), empty->path()};
  (which == 0 ? paths.cbsax : which == 1 ? paths.hrg : paths.rev) = content->path();
  guarded->arm();
  std::memset(&guarded->area, 0, sizeof(ReferenceTables));
  FileErrors errors{};
  load_reference_tables_from(paths, guarded->area, errors);
  guarded->check_guards("reference tables");

  const ReferenceTables& t = guarded->area;
  const std::size_t record_length = which == 2 ? 93 : 80;
  // A line far longer than its record ends the load there.
  std::string_view loadable;
  const std::size_t overlong = first_overlong_line(text, record_length, loadable);
  std::size_t capacity = 0;
  if (which == 0) {
    check_loaded(t.cbsa, loadable, record_length, "CBSA table");
    capacity = kCbsaCapacity;
  } else if (which == 1) {
    check_loaded(t.hrg, loadable, record_length, "HRG table");
    capacity = kHrgCapacity;
  } else {
    check_loaded(t.rev, loadable, record_length, "revenue table");
    capacity = kRevCapacity;
  }
  QUORVELIN_FUZZ_CHECK(which == 0 || all_ff(t.cbsa), "an empty file leaves its table hex FF",
                       "CBSA table");
  QUORVELIN_FUZZ_CHECK(which == 1 || all_ff(t.hrg), "an empty file leaves its table hex FF",
                       "HRG table");
  QUORVELIN_FUZZ_CHECK(which == 2 || all_ff(t.rev), "an empty file leaves its table hex FF",
                       "revenue table");
  QUORVELIN_FUZZ_CHECK(filled_with(&t.msa, sizeof(MsaTable), 0), "no file feeds the MSA table", "");

  // Any bytes load; the errors are a line far longer than its record (status 04), met before
  // the table is full, and more records than the table holds (status 34).
  const bool too_long = overlong != 0 && overlong <= capacity + 1;
  const bool full = !too_long && beyond_capacity(text, capacity);
  for (int b = 0; b < 3; ++b) {
    const FileErrorBlock& block = errors.files[b];
    const bool expected = b == which && (too_long || full);
    QUORVELIN_FUZZ_CHECK(block.recorded() == expected,
                         "only an overlong line or a table overflow is an error",
                         "block " + std::to_string(b) + " " + block.wk_file_error_text.str());
    if (expected)
      QUORVELIN_FUZZ_CHECK(block.wk_file_error_status.str() == (too_long ? "04" : "34"),
                           "an overlong line is status 04, an overflow status 34",
                           block.wk_file_error_status.str());
  }
  return 0;
}
