/*
 * Loads three reference files into their tables and tells the operator how each went.
 * load_reference_tables_from fills a table with 0xFF and passes it to load_file, which reads
 * record by record, copies the fields its traits list and counts what it stored. A failure leaves
 * a status in the file's error block and, where there is one, a plainer reason in its report.
 * load_messages joins the two afterwards, and table_sources lists each file's size, digest and
 * record count.
 */
#include "tables/reference_data.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

#include "records/messages.hpp"
#include "records/table_traits.hpp"
#include "tables/settings.hpp"
#include "tables/text_file.hpp"

namespace quorvelin {
namespace {

using ReferenceFile = ReferenceFileNames;
constexpr const ReferenceFile& kCbsaxFile = TableTraits<CbsaEntry>::file;
constexpr const ReferenceFile& kHrgFile = TableTraits<HrgTableEntry>::file;
constexpr const ReferenceFile& kRevFile = TableTraits<RevTableEntry>::file;
// load_file serves all three files with one kind of buffer, so it must hold the longest of their
// records.
constexpr std::size_t kLongestRecord =
    std::max({kCbsaxFile.record_length, kHrgFile.record_length, kRevFile.record_length});

// An entry has the layout of the first bytes of its record, so a field sits at the same
// offset in both.
template <typename Entry, typename Field>
Field& copy_field(Entry& entry, Field Entry::*member, const char* record) {
  // The offset is measured in the entry itself, so padding or a reordered member would make it
  // copy the wrong bytes of the record.
  Field& to = entry.*member;
  const auto at = reinterpret_cast<const char*>(&to) - reinterpret_cast<const char*>(&entry);
  std::memcpy(&to, record + at, sizeof(Field));
  return to;
}

// The fields of the entry's shape (its traits), the numbers among them forced.
template <typename Entry>
void copy_record(Entry& entry, const char* record) {
  using Traits = TableTraits<Entry>;
  // Only members listed in the traits are copied; one left out of both lists keeps what the table
  // was filled with.
  std::apply([&](auto... field) { (copy_field(entry, field, record), ...); }, Traits::copied);
  std::apply([&](auto... field) { (copy_field(entry, field, record).force_last_digit(), ...); },
             Traits::forced);
}

// The first failure of a file is kept: it is the cause, later ones follow from it.
void record_error(FileErrorBlock& block, const ReferenceFile& file, FileStatus status,
                  std::string_view text) {
  if (block.recorded()) return;
  block.wk_file_error_label.assign(file.label);
  block.wk_file_error_status.chars[0] = status.code[0];
  block.wk_file_error_status.chars[1] = status.code[1];
  block.wk_file_error_text.assign(text);
  block.wk_file_error_flag.assign("Y");
}

// Status 10, the end of the file, is not a failure here, so a read loop must test for it
// separately, as load_file does.
bool failed(FileStatus status) {
  return !(status.is("00") || status.is("02") || status.is("10") || status.is("23"));
}

void record_failure(FileErrorBlock& block, const ReferenceFile& file, FileStatus status) {
  record_error(block, file, status, file_status_message(status.code));
}

// Only the first failure's reason is kept, as for its block; it is told as a sentence.
void note_problem(ReferenceFileReport& report, const std::string& problem) {
  if (!report.problem.empty() || problem.empty()) return;
  report.problem = problem + ".";
  if (report.problem[0] >= 'a' && report.problem[0] <= 'z') report.problem[0] -= 'a' - 'A';
}

// Tests for digits only, not for a real date: 20179999 passes.
bool eight_digits(const Text<8>& date) {
  for (char c : date.chars)
    if (c < '0' || c > '9') return false;
  return true;
}

// A file that fails to open leaves the table as it was filled, and the byte count and digest as
// they were. A failure while reading keeps the entries already stored, and the input is still
// digested and closed.
template <typename Table>
void load_file(const ReferenceFile& file, const std::string& path, Table& table,
               FileErrorBlock& error, ReferenceFileReport& report, std::uint64_t& bytes,
               std::string& sha256) {
  report.label = file.label;
  report.path = path;
  TextFile input;
  FileStatus status = open_input(input, path);
  if (failed(status)) {
    record_failure(error, file, status);
    // A missing file is said in full by its status message.
    if (!status.is("35") || path.empty()) note_problem(report, input.problem);
    return;
  }
  report.opened = true;
  char record[kLongestRecord];
  std::size_t entry_number = 0;
  for (;;) {
    status = read_next_record(input, record, file.record_length);
    if (status.is("10")) break;
    if (failed(status)) {
      record_failure(error, file, status);
      note_problem(report, input.problem);
      break;
    }
    ++entry_number;
    // Entries are numbered from 1, so with a capacity of 100 record 100 is stored and record 101
    // is the first turned away.
    if (entry_number > Table::capacity) {
      // The entries that fit stay loaded; the table is never written past its last entry.
      const std::string text = std::string(file.code_field) + " full at " +
                               std::to_string(Table::capacity) + " entries; record " +
                               std::to_string(entry_number) + " and later not loaded";
      record_error(error, file, FileStatus{{'3', '4'}}, text);
      break;
    }
    auto& entry = table.entry(entry_number);
    copy_record(entry, record);
    // Counted after the copy, so a record that did not fit is not in the number.
    ++report.records;
    if (eight_digits(entry.*TableTraits<std::decay_t<decltype(entry)>>::effective_date))
      ++report.dated;
  }
  // Also reached after a read error or a full table, so these may describe only the part of the
  // file read by then.
  bytes = input.digest.bytes();
  sha256 = input.digest.hex();
  status = close_file(input);
  // Takes effect only when nothing was recorded before, so a failed close does not hide an earlier
  // error.
  if (failed(status)) record_failure(error, file, status);
}

std::string trimmed(std::string text) {
  // When the text is all blanks the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// load_messages asks this only when no entry is dated, so any records counted all lack such a
// date.
std::string no_entries_reason(const ReferenceFileReport& report) {
  if (report.records == 0) return "the file is empty";
  return "none of its " + std::to_string(report.records) +
         " records has an effective date of eight digits";
}

}  // namespace

ReferencePaths reference_paths() {
  return {reference_file_path(kCbsaxFile.setting), reference_file_path(kHrgFile.setting),
          reference_file_path(kRevFile.setting)};
}

ReferenceLoad load_reference_tables(ReferenceTables& tables, FileErrors& errors) {
  return load_reference_tables_from(reference_paths(), tables, errors);
}

// One index ties together a file's error block, report, byte count and digest: 0 for CBSA, 1 for
// HRG, 2 for revenue. table_sources and load_messages count on the same order. A file that fails
// does not keep the next from loading.
ReferenceLoad load_reference_tables_from(const ReferencePaths& paths, ReferenceTables& tables,
                                         FileErrors& errors) {
  ReferenceLoad load;
  // Filled before the load, so entries the file does not reach hold the fill and not the remains
  // of an earlier load.
  tables.cbsa.fill(0xFF);
  load_file(kCbsaxFile, paths.cbsax, tables.cbsa, errors.files[0], load.files[0], load.bytes[0],
            load.sha256[0]);
  tables.hrg.fill(0xFF);
  load_file(kHrgFile, paths.hrg, tables.hrg, errors.files[1], load.files[1], load.bytes[1],
            load.sha256[1]);
  tables.rev.fill(0xFF);
  load_file(kRevFile, paths.rev, tables.rev, errors.files[2], load.files[2], load.bytes[2],
            load.sha256[2]);
  return load;
}

std::vector<TableSource> table_sources(const ReferenceLoad& load) {
  std::vector<TableSource> sources;
  for (std::size_t i = 0; i < 3; ++i) {
    const ReferenceFileReport& report = load.files[i];
    // A file that did not open is listed too, with no bytes, no records and an empty digest.
    sources.push_back({report.label, report.path, load.bytes[i], load.sha256[i], report.records});
  }
  return sources;
}

std::vector<LoadMessage> load_messages(const FileErrors& errors, const ReferenceLoad& load) {
  std::vector<LoadMessage> messages;
  for (std::size_t i = 0; i < 3; ++i) {
    const FileErrorBlock& block = errors.files[i];
    const ReferenceFileReport& report = load.files[i];
    // An error takes the place of the warning, so a file gives at most one message.
    if (block.recorded()) {
      std::string text = trimmed(block.wk_file_error_text.str());
      if (!report.problem.empty()) text += " " + report.problem;
      messages.push_back({trimmed(block.wk_file_error_label.str()), report.path,
                          block.wk_file_error_status.str(), text});
    } else if (report.opened && report.dated == 0) {
      messages.push_back(
          {report.label, report.path, "", "no entries loaded: " + no_entries_reason(report) + "."});
    }
  }
  return messages;
}

// An empty path or status is left out with its separator, so a warning reads "CBSA File
// /data/CBSAX.txt: no entries loaded: the file is empty."
std::string format_load_message(const LoadMessage& m) {
  std::string line = m.label;
  if (!m.path.empty()) line += " " + m.path;
  line += ": ";
  if (!m.status.empty()) line += "status " + m.status + ": ";
  return line + m.message;
}

}  // namespace quorvelin
