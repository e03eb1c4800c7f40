/*
 * Walks the bytes of one block and hands each claim to a callback, either as a record used in
 * place or as a CSV row parsed into the thread's scratch. Numbering carries on from the block's
 * first claim and first line, so messages count through the whole input and not from the block's
 * start. The first claim that does not read sets the stop message and ends the walk; claims before
 * it have already been handed on.
 */
#include "pipeline/block_claims.hpp"

#include <algorithm>
#include <cstring>

#include "formats/record_checks.hpp"

namespace quorvelin {
namespace {

void read_records(InputBlock& block, const std::function<void(ClaimRecord&, std::size_t)>& claim,
                  std::string& stopped, std::size_t& whole_records) {
  std::size_t at = 0;
  for (std::size_t n = block.first_claim; at < block.size; ++n) {
    const std::size_t size = std::min(kRecordBytes, block.size - at);
    char* bytes = block.bytes.data() + at;
    if (!check_record(std::string_view(bytes, size), n, stopped)) return;
    // The record is read where it lies: a claim record is its bytes.
    claim(*reinterpret_cast<ClaimRecord*>(bytes), n);
    // For a last record that lacked its newline this writes at block.size, so the buffer needs
    // room for one byte more.
    bytes[sizeof(ClaimRecord)] = '\n';
    at += size;
    // Moves only past records that passed the check, and counts the newline just added: a short
    // last record ending at block.size gives block.size + 1.
    whole_records = at + (size < kRecordBytes);
  }
}

void read_rows(InputBlock& block, const CsvColumns& columns, RowScratch& scratch,
               const std::function<void(ClaimRecord&, std::size_t)>& claim, std::string& stopped) {
  char* p = block.bytes.data();
  char* const end = p + block.size;
  std::size_t row = block.first_claim;
  std::size_t line = block.first_line;
  while (p < end) {
    // A row that reads to the first newline after it ends there; any other is found again by
    // the row rule, to read it or say why.
    if (auto* newline = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        newline != nullptr && newline != p && !(newline - p == 1 && *p == '\r') &&
        claim_from_plain_csv_text(p, newline, columns, scratch.unquoted, scratch.parsed)) {
      // The next row overwrites scratch.parsed, so the callback has to take what it needs before
      // it returns.
      claim(scratch.parsed, row);
      ++row;
      ++line;
      p = newline + 1;
      continue;
    }
    bool open = false;
    std::size_t inside = 0;
    const char* found = find_csv_row_end(p, end, open, inside);
    char* row_end = found != nullptr ? p + (found - p) : end;
    ClaimError fault;
    // Without row_unfinished, a missing newline just means a last row that ends with the block,
    // and it is read up to end.
    if (found == nullptr && block.row_unfinished) {
      fault.error = block.quote_open
                        ? (block.last ? "the file ends inside a quoted value"
                                      : "a quoted value is not closed within " +
                                            std::to_string(kMostCsvRowBytes) + " bytes")
                        : "a row is longer than " + std::to_string(kMostCsvRowBytes) + " bytes";
      stopped = claim_fault(row, line, fault);
      return;
    }
    // A row with two newlines inside quoted values has inside = 2 and takes 3 lines.
    const std::size_t lines = 1 + inside;
    const bool empty = row_end == p || (row_end - p == 1 && *p == '\r');
    // A blank row moves line but not row, so claim numbers stay consecutive while a fault still
    // names the right line.
    if (!empty) {
      if (!claim_from_csv_text(p, row_end, columns, scratch.cells, scratch.unquoted, scratch.parsed,
                               fault)) {
        stopped = claim_fault(row, line, fault);
        return;
      }
      claim(scratch.parsed, row);
      ++row;
    }
    line += lines;
    // Steps over the newline only if there was one; otherwise p stops exactly at end.
    p = row_end + (found != nullptr);
  }
}

}  // namespace

void read_block_claims(InputBlock& block, ClaimFormat from, const CsvColumns& columns,
                       RowScratch& scratch,
                       const std::function<void(ClaimRecord&, std::size_t)>& claim,
                       std::string& stopped, std::size_t& whole_records) {
  whole_records = 0;
  if (from == ClaimFormat::kRecord)
    read_records(block, claim, stopped, whole_records);
  else
    read_rows(block, columns, scratch, claim, stopped);
}

}  // namespace quorvelin
