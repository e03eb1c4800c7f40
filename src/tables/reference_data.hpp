#pragma once
// The load of the reference tables from the three files, for every front end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/file_error.hpp"
#include "records/reference_tables.hpp"
#include "records/table_source.hpp"

namespace quorvelin {

// Where the three files are read from, in load order.
struct ReferencePaths {
  std::string cbsax;
  std::string hrg;
  std::string rev;
};

// The paths behind CBSAXFILE, HRGFILE and REVFILE.
ReferencePaths reference_paths();

// What the load saw of one file beyond its error block, for the operator's messages.
struct ReferenceFileReport {
  std::string label;  // "CBSA File", as in the error block
  std::string path;
  bool opened = false;      // the file was opened and read
  std::size_t records = 0;  // records stored in the table
  // Of them, entries with an effective date of eight digits: a table without one prices no
  // claim, however many lines its file had.
  std::size_t dated = 0;
  // Why the file failed, in a sentence, beyond its status message; empty when the status
  // message says it all.
  std::string problem;
};

// The reports of the CBSA, HRG and revenue files, in load order. Default: nothing to say.
struct ReferenceLoad {
  ReferenceFileReport files[3];
  // The bytes read of each file at load and their SHA-256 (empty when it was not opened).
  std::uint64_t bytes[3] = {};
  std::string sha256[3];
};

// Reads CBSAXFILE, HRGFILE and REVFILE, in that order, into the tables. Each failing file is
// recorded in its own block of `errors`; the load never stops the run.
ReferenceLoad load_reference_tables(ReferenceTables& tables, FileErrors& errors);
// The same load from the given paths.
ReferenceLoad load_reference_tables_from(const ReferencePaths& paths, ReferenceTables& tables,
                                         FileErrors& errors);

// Each file with its path, size, digest and entries, in load order.
std::vector<TableSource> table_sources(const ReferenceLoad& load);

// One thing the operator should know about a reference file: an error recorded by the load
// (with its status) or a warning (no status), with the file's label and path.
struct LoadMessage {
  std::string label;
  std::string path;
  std::string status;  // two characters; empty for a warning
  std::string message;
};

// The errors of `errors` and the warnings of `load` (a table that loaded no usable entry), in
// file order.
std::vector<LoadMessage> load_messages(const FileErrors& errors, const ReferenceLoad& load);
// "CBSA File /data/CBSAX.txt: status 35: File cannot be opened because it does not exist.",
// the one form of these lines on every front end.
std::string format_load_message(const LoadMessage& message);

}  // namespace quorvelin
