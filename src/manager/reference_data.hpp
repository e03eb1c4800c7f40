#pragma once
// The reference tables the manager owns for the run, and their load from the three files.

#include <memory>
#include <string>

#include "records/file_error.hpp"
#include "records/reference_tables.hpp"

namespace quorvelin {

struct ReferenceTables {
  CbsaTable cbsa;
  HrgTable hrg;
  RevTable rev;
  MsaTable msa;  // never loaded: zero bytes for the whole run
};

// A zero-filled set of tables (they are too large for a stack).
std::unique_ptr<ReferenceTables> make_reference_tables();

// Where the three files are read from, in load order.
struct ReferencePaths {
  std::string cbsax;
  std::string hrg;
  std::string rev;
};

// The paths behind CBSAXFILE, HRGFILE and REVFILE.
ReferencePaths reference_paths();

// Reads CBSAXFILE, HRGFILE and REVFILE, in that order, into the tables. Each failing file is
// recorded in its own block of `errors`; the load never stops the run.
void load_reference_tables(ReferenceTables& tables, FileErrors& errors);
// The same load from the given paths.
void load_reference_tables_from(const ReferencePaths& paths, ReferenceTables& tables,
                                FileErrors& errors);

}  // namespace quorvelin
