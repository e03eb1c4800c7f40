/*
 * Loads the wage index, case-mix weight and revenue rate files into fixed-size tables in memory.
 * For each file the table is first filled with 0xFF, then records are read one at a time and their
 * fields copied by byte offset into the next entry. A failure goes into that file's own error
 * block and does not stop the files after it, so a caller must look at the blocks to learn whether
 * a table is complete.
 */
#include "manager/reference_data.hpp"

#include <cstring>
#include <string>

#include "manager/settings.hpp"
#include "manager/text_file.hpp"
#include "records/messages.hpp"

namespace quorvelin {
namespace {

// One reference file: where it is found, how it is reported, and its table's key field.
struct ReferenceFile {
  const char* external_name;
  const char* label;
  const char* key_field;
  // Must not exceed kLongestRecord, the size of the buffer load_file reads into.
  std::size_t record_length;
};

constexpr ReferenceFile kCbsaxFile{"CBSAXFILE", "CBSA File", "CBSAX-CBSA", 80};
constexpr ReferenceFile kHrgFile{"HRGFILE", "HRG File", "TB-HRG-HRG", 80};
constexpr ReferenceFile kRevFile{"REVFILE", "REV File", "TB-REV-CODE", 93};
constexpr std::size_t kLongestRecord = 93;

// An entry has the layout of the first bytes of its record, so a field sits at the same
// offset in both.
template <typename Entry, typename Field>
Field& copy_field(Entry& entry, Field Entry::*member, const char* record) {
  Field& to = entry.*member;
  // The field's distance from the start of the entry is also its place in the record: a field 10
  // bytes into the entry is copied from record + 10. Moving or resizing a member of an entry
  // therefore changes which bytes are read.
  const auto at = reinterpret_cast<const char*>(&to) - reinterpret_cast<const char*>(&entry);
  std::memcpy(&to, record + at, sizeof(Field));
  return to;
}

// The wage index is stored as read.
void copy_record(CbsaEntry& entry, const char* record) {
  copy_field(entry, &CbsaEntry::cbsax_cbsa, record);
  copy_field(entry, &CbsaEntry::cbsax_eff_date, record);
  copy_field(entry, &CbsaEntry::cbsax_wage_index, record);
}

void copy_record(HrgTableEntry& entry, const char* record) {
  using E = HrgTableEntry;
  copy_field(entry, &E::tb_hrg_hrg, record);
  copy_field(entry, &E::tb_hrg_effdate, record);
  // copy_field returns the field inside the table, so force_last_digit works on the stored copy
  // and the record buffer stays as read. Codes and dates are copied without it.
  copy_field(entry, &E::tb_hrg_wgts, record).force_last_digit();
  copy_field(entry, &E::tb_hrg_hrg2, record);
  copy_field(entry, &E::tb_hrg_wgts2, record).force_last_digit();
}

void copy_record(RevTableEntry& entry, const char* record) {
  using E = RevTableEntry;
  copy_field(entry, &E::tb_rev_code, record);
  copy_field(entry, &E::tb_rev_effdate, record);
  copy_field(entry, &E::tb_rev_doll_rate_nrural, record).force_last_digit();
  copy_field(entry, &E::tb_rev_doll_rate_rural, record).force_last_digit();
  copy_field(entry, &E::tb_doll_rate_nrural_nosubmit, record).force_last_digit();
  copy_field(entry, &E::tb_doll_rate_rural_nosubmit, record).force_last_digit();
  copy_field(entry, &E::tb_rev_udoll_rate_nrural, record).force_last_digit();
  copy_field(entry, &E::tb_rev_udoll_rate_rural, record).force_last_digit();
  copy_field(entry, &E::tb_udoll_rate_nrural_nosubmit, record).force_last_digit();
  copy_field(entry, &E::tb_udoll_rate_rural_nosubmit, record).force_last_digit();
}

// The first failure of a file is kept: it is the cause, later ones follow from it.
void record_error(FileErrorBlock& block, const ReferenceFile& file, FileStatus status,
                  std::string_view text) {
  // Because a recorded block is never overwritten, the caller has to pass fresh blocks for a new
  // load; an old error would hide the new one.
  if (block.recorded()) return;
  block.wk_file_error_label.assign(file.label);
  block.wk_file_error_status.chars[0] = status.code[0];
  block.wk_file_error_status.chars[1] = status.code[1];
  block.wk_file_error_text.assign(text);
  block.wk_file_error_flag.assign("Y");
}

// Status 10 counts as no failure because it is the normal end of a file, so the read loop has to
// test for it separately.
bool failed(FileStatus status) {
  return !(status.is("00") || status.is("02") || status.is("10") || status.is("23"));
}

void record_failure(FileErrorBlock& block, const ReferenceFile& file, FileStatus status) {
  record_error(block, file, status, file_status_message(status.code));
}

template <typename Table>
void load_file(const ReferenceFile& file, const std::string& path, Table& table,
               FileErrorBlock& error) {
  TextFile input;
  FileStatus status = open_input(input, path);
  if (failed(status)) {
    record_failure(error, file, status);
    return;
  }
  char record[kLongestRecord];
  std::size_t entry_number = 0;
  for (;;) {
    status = read_next_record(input, record, file.record_length);
    // Tested before the copy: failed() lets 10 through, and without this break the loop would go
    // on past the end of the file.
    if (status.is("10")) break;
    if (failed(status)) {
      record_failure(error, file, status);
      break;
    }
    ++entry_number;
    // Entries are numbered from 1, so a table of 3 accepts records 1 to 3 and stops at the fourth.
    // A file that fills the table exactly is no error.
    if (entry_number > Table::capacity) {
      // The entries that fit stay loaded; the table is never written past its last entry.
      const std::string text = std::string(file.key_field) + " full at " +
                               std::to_string(Table::capacity) + " entries; record " +
                               std::to_string(entry_number) + " and later not loaded";
      record_error(error, file, FileStatus{{'3', '4'}}, text);
      break;
    }
    copy_record(table.entry(entry_number), record);
  }
  // Every way out of the loop passes here, so an opened file is closed after a failure too. A
  // close error is recorded only if nothing went wrong earlier.
  status = close_file(input);
  if (failed(status)) record_failure(error, file, status);
}

}  // namespace

std::unique_ptr<ReferenceTables> make_reference_tables() {
  return std::make_unique<ReferenceTables>();
}

ReferencePaths reference_paths() {
  return {reference_file_path(kCbsaxFile.external_name),
          reference_file_path(kHrgFile.external_name), reference_file_path(kRevFile.external_name)};
}

void load_reference_tables(ReferenceTables& tables, FileErrors& errors) {
  load_reference_tables_from(reference_paths(), tables, errors);
}

void load_reference_tables_from(const ReferencePaths& paths, ReferenceTables& tables,
                                FileErrors& errors) {
  // Filled before the file is opened, so entries that no record reaches hold 0xFF bytes, even when
  // the open fails.
  tables.cbsa.fill(0xFF);
  load_file(kCbsaxFile, paths.cbsax, tables.cbsa, errors.files[0]);
  tables.hrg.fill(0xFF);
  load_file(kHrgFile, paths.hrg, tables.hrg, errors.files[1]);
  tables.rev.fill(0xFF);
  load_file(kRevFile, paths.rev, tables.rev, errors.files[2]);
}

}  // namespace quorvelin
