#pragma once
// Claims as CSV: a header of the claim's field names, one row a claim.

#include <cstddef>
#include <string>
#include <vector>

#include "batch/byte_streams.hpp"
#include "batch/priced_claim.hpp"

namespace quorvelin {

// Splits CSV rows: commas, double quotes around a value that holds commas, quotes or line
// ends (a quote inside doubled), LF or CR LF line ends; empty lines are skipped.
class CsvRowReader {
 public:
  enum class Result { kRow, kEnd, kMalformed };

  explicit CsvRowReader(LineInput& input) : input_(input) {}
  // The row's values go into cells[0..count); the strings are reused from row to row.
  Result next(std::vector<std::string>& cells, std::size_t& count, std::string& error);
  // Line of the file on which the last row began.
  std::size_t row_line() const { return row_line_; }

 private:
  LineInput& input_;
  std::size_t line_ = 0;
  std::size_t row_line_ = 0;
};

// Which claim field each column fills; null for the columns that outputs add and that a
// reader passes over, so that a priced CSV can be read again.
struct CsvColumns {
  std::vector<const ClaimField*> fields;
};

bool read_csv_header(const std::vector<std::string>& cells, std::size_t count, CsvColumns& columns,
                     std::string& error);
// A claim at its start-up state, with the row's values in their fields. A value that does
// not fit its field is an error; an empty value leaves the start-up value.
bool claim_from_csv_row(const std::vector<std::string>& cells, std::size_t count,
                        const CsvColumns& columns, ClaimRecord& claim, std::string& error);

std::string csv_output_header();
void append_csv_row(std::string& out, const PricedClaim& priced, const std::string& message);

}  // namespace quorvelin
