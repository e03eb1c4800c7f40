#pragma once
// A claim file, or claims in memory, cut into blocks that end where a claim ends, so that
// threads parse them apart: whole records, or whole CSV rows. Only the cutting is done in turn;
// parsing is the reader's.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quorvelin {

struct InputBlock {
  std::string bytes;  // grown to the largest block as needed; `size` of them are the block
  std::size_t size = 0;
  std::size_t first_claim = 1;  // number of the block's first record, or first non-empty row
  std::size_t first_line = 1;   // CSV: line of the file on which the block begins
  bool last = false;            // the input ends with this block
  // CSV: the block ends inside a row that grew past the longest a row may be (`quote_open`
  // when a quoted value is still open there), or the file ends inside a quoted value.
  bool row_unfinished = false;
  bool quote_open = false;
  std::string read_error;  // a read failed after the block's bytes
};

class BlockInput {
 public:
  enum class Kind { kRecords, kCsvRows };
  BlockInput(int fd, Kind kind) : fd_(fd), kind_(kind) {}
  // The bytes of a file already in memory, read as the file would be; they must outlast the
  // input.
  BlockInput(std::string_view bytes, Kind kind) : fd_(-1), kind_(kind), memory_(bytes) {}
  // The same for a file held in several texts, read one after another as if joined.
  BlockInput(std::span<const std::string> texts, Kind kind) : fd_(-1), kind_(kind), texts_(texts) {}

  // CSV: the header row (a leading byte-order mark and empty lines passed over). False when the
  // file holds no row or the read failed (`error` then set).
  bool read_header(std::string& header, std::size_t& line, std::string& error);
  // The next block of at most `claims` records or rows (and, for rows, about `bytes` bytes).
  // False when nothing is left.
  bool next(InputBlock& block, std::size_t claims, std::size_t bytes);
  // Bytes handed out in blocks so far.
  std::size_t consumed() const { return consumed_; }

 private:
  bool next_records(InputBlock& block, std::size_t claims);
  bool next_rows(InputBlock& block, std::size_t claims, std::size_t bytes);
  // Whole rows from `at` that end before the next quote (a row without quotes ends at its first
  // newline): counted into `rows` and the run's rows and lines, `at` moved past them. True when
  // the block is full; false at the row of a quote or at the end of the bytes read, for the row
  // rule to go on from `at`.
  bool plain_rows(std::size_t& at, std::size_t& rows, std::size_t claims, std::size_t bytes);
  // Reads more of the file after the pending bytes; false at the end or on an error.
  bool read_more();
  // Up to `size` bytes of the file or the memory; 0 at the end, -1 on an error (errno).
  long read_some(char* into, std::size_t size);

  int fd_;
  Kind kind_;
  std::string_view memory_;             // when fd_ is -1: the bytes not yet read
  std::span<const std::string> texts_;  // and the texts after them
  bool ended_ = false;
  std::size_t read_bytes_ = 0;  // of the last read
  std::string error_;
  std::string pending_;  // CSV: bytes read and not yet handed out, from `start_` to `filled_`
  std::size_t start_ = 0;
  std::size_t filled_ = 0;
  // CSV: the input's bytes before `quote_at_` hold no quote after the rows handed out; when
  // `quote_ahead_`, a quote is at `quote_at_` (both as offsets in the input).
  std::size_t quote_at_ = 0;
  bool quote_ahead_ = false;
  std::size_t claims_ = 0;  // records or non-empty rows handed out
  std::size_t lines_ = 0;   // CSV: lines handed out
  std::size_t consumed_ = 0;
};

struct CsvColumns;
// CSV: the header row read and its claim columns taken into `columns`. False when it is refused
// or the read failed, `error` then saying why ("header (line 1): ..."); a file without a row
// has no header and no error.
bool read_csv_columns(BlockInput& input, CsvColumns& columns, std::string& error);

}  // namespace quorvelin
