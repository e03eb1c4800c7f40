#include "formats/input_blocks.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "formats/claim_csv.hpp"
#include "formats/record_checks.hpp"

namespace quorvelin {
namespace {

// Reads start small (CSV reads double up to the largest), so that a small file costs no buffer
// of the largest read's size, nor of a whole block of records.
constexpr std::size_t kFirstReadBytes = std::size_t{1} << 14;
constexpr std::size_t kReadBytes = std::size_t{1} << 20;

// A row is empty when it holds nothing but the CR of a CR LF.
bool empty_row(const char* begin, const char* end) {
  return begin == end || (end - begin == 1 && *begin == '\r');
}

}  // namespace

long BlockInput::read_some(char* into, std::size_t size) {
  if (fd_ >= 0) return ::read(fd_, into, size);
  while (memory_.empty() && !texts_.empty()) {
    memory_ = texts_.front();
    texts_ = texts_.subspan(1);
  }
  const std::size_t n = std::min(size, memory_.size());
  std::memcpy(into, memory_.data(), n);
  memory_.remove_prefix(n);
  return static_cast<long>(n);
}

bool BlockInput::read_more() {
  if (ended_) return false;
  if (start_ > 0) {
    std::memmove(pending_.data(), pending_.data() + start_, filled_ - start_);
    filled_ -= start_;
    start_ = 0;
  }
  read_bytes_ = read_bytes_ == 0 ? kFirstReadBytes : std::min(2 * read_bytes_, kReadBytes);
  // The buffer only grows: the room of a read is not cleared before every read.
  if (pending_.size() < filled_ + read_bytes_) pending_.resize(filled_ + read_bytes_);
  for (;;) {
    const long n = read_some(pending_.data() + filled_, read_bytes_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error_ = std::string("read failed: ") + std::strerror(errno);
      ended_ = true;
      return false;
    }
    filled_ += static_cast<std::size_t>(n);
    return true;
  }
}

bool BlockInput::read_header(std::string& header, std::size_t& line, std::string& error) {
  for (;;) {
    const char* begin = pending_.data() + start_;
    const char* end = pending_.data() + filled_;
    if (lines_ == 0 && end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) {
      start_ += 3;
      consumed_ += 3;
      continue;
    }
    bool open = false;
    std::size_t inside = 0;
    const char* row_end = find_csv_row_end(begin, end, open, inside);
    if (row_end == nullptr && !ended_ &&
        static_cast<std::size_t>(end - begin) <= kMostCsvRowBytes) {
      read_more();
      if (ended_ && !error_.empty()) {
        error = error_;
        return false;
      }
      continue;
    }
    if (row_end == nullptr && static_cast<std::size_t>(end - begin) > kMostCsvRowBytes) {
      error = "the header is longer than " + std::to_string(kMostCsvRowBytes) + " bytes";
      return false;
    }
    const char* stop = row_end != nullptr ? row_end : end;
    if (begin == end) return false;
    const std::size_t taken = static_cast<std::size_t>(stop - begin) + (row_end != nullptr);
    line = lines_ + 1;
    lines_ += 1 + inside;
    consumed_ += taken;
    start_ += taken;
    if (empty_row(begin, stop)) continue;
    header.assign(begin, stop);
    return true;
  }
}

bool read_csv_columns(BlockInput& input, CsvColumns& columns, std::string& error) {
  std::string header;
  std::size_t line = 0;
  if (!input.read_header(header, line, error)) return error.empty();
  std::vector<std::string_view> cells;
  ClaimError fault;
  if (split_csv_row(header.data(), header.data() + header.size(), cells, fault.error) &&
      read_csv_header(cells, columns, fault))
    return true;
  error = "header (line " + std::to_string(line) + "): " + fault.error;
  return false;
}

bool BlockInput::next(InputBlock& block, std::size_t claims, std::size_t bytes) {
  block.read_error.clear();
  block.row_unfinished = false;
  block.quote_open = false;
  block.last = false;
  block.size = 0;
  return kind_ == Kind::kRecords ? next_records(block, claims) : next_rows(block, claims, bytes);
}

bool BlockInput::next_records(InputBlock& block, std::size_t claims) {
  if (ended_) return false;
  // One byte more than the records, for the newline of a last record that lacks it.
  const std::size_t want = claims * kRecordBytes;
  while (block.size < want) {
    // A small first read, then the rest of the block at once when the file holds more.
    if (block.bytes.size() < block.size + 2)
      block.bytes.resize((block.size == 0 ? std::min(want, kFirstReadBytes) : want) + 1);
    const std::size_t room = std::min(want, block.bytes.size() - 1) - block.size;
    const long n = read_some(block.bytes.data() + block.size, room);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) {
        block.read_error = std::string("read failed: ") + std::strerror(errno);
        // The bytes after the last whole record are cut short by the failure, not by the
        // end of the file: they are no claim to judge.
        block.size -= block.size % kRecordBytes;
      }
      ended_ = true;
      block.last = true;
      break;
    }
    block.size += static_cast<std::size_t>(n);
  }
  if (block.size == 0 && block.read_error.empty()) return false;
  block.first_claim = claims_ + 1;
  claims_ += (block.size + kRecordBytes - 1) / kRecordBytes;
  consumed_ += block.size;
  return true;
}

bool BlockInput::plain_rows(std::size_t& at, std::size_t& rows, std::size_t claims,
                            std::size_t bytes) {
  const char* const data = pending_.data();
  const char* const end = data + filled_;
  // Where a byte of the pending bytes lies in the input.
  const auto offset = [&](const char* p) {
    return consumed_ + static_cast<std::size_t>(p - (data + start_));
  };
  const char* row = data + at;
  // The next quote, looked for once over all the bytes read rather than in every row.
  if (quote_ahead_ && quote_at_ < offset(row)) quote_ahead_ = false;
  if (!quote_ahead_ && quote_at_ < offset(end)) {
    const char* from = data + start_ + (std::max(quote_at_, offset(row)) - consumed_);
    const auto* quote = static_cast<const char*>(std::memchr(from, '"', end - from));
    quote_ahead_ = quote != nullptr;
    quote_at_ = offset(quote_ahead_ ? quote : end);
  }
  const char* const stop = quote_ahead_ ? data + start_ + (quote_at_ - consumed_) : end;
  while (const auto* row_end = static_cast<const char*>(std::memchr(row, '\n', stop - row))) {
    lines_ += 1;
    if (!empty_row(row, row_end)) ++claims_;
    row = row_end + 1;
    at = static_cast<std::size_t>(row - data);
    if (++rows == claims || at - start_ >= bytes) return true;
  }
  at = static_cast<std::size_t>(row - data);
  return false;
}

bool BlockInput::next_rows(InputBlock& block, std::size_t claims, std::size_t bytes) {
  block.first_claim = claims_ + 1;
  block.first_line = lines_ + 1;
  std::size_t rows = 0;
  std::size_t at = start_;  // where the next row begins
  for (;;) {
    if (plain_rows(at, rows, claims, bytes)) break;
    const char* begin = pending_.data() + at;
    const char* end = pending_.data() + filled_;
    bool open = false;
    std::size_t inside = 0;
    const char* row_end = begin < end ? find_csv_row_end(begin, end, open, inside) : nullptr;
    if (row_end == nullptr) {
      const std::size_t partial = static_cast<std::size_t>(end - begin);
      if (rows > 0 && !ended_) break;  // hand out the whole rows; the rest waits for more bytes
      if (partial > kMostCsvRowBytes) {
        // No newline ends this row within the limit: the block stops here, the run with it.
        block.row_unfinished = true;
        block.quote_open = open;
        at = filled_;
        ended_ = true;
        break;
      }
      const std::size_t offset = at - start_;
      if (!ended_ && read_more()) {
        at = start_ + offset;
        continue;
      }
      // The read may have moved the pending bytes: the row is found again by its offset.
      at = start_ + offset;
      const char* last = pending_.data() + at;
      // After a failed read the bytes of an unfinished row are no row to judge.
      if (partial > 0 && error_.empty()) {  // the last row, without its newline
        block.quote_open = open;
        block.row_unfinished = open;
        if (!empty_row(last, last + partial)) ++claims_;
        lines_ += 1 + inside;
        at = filled_;
      }
      block.last = true;
      block.read_error = error_;
      break;
    }
    lines_ += 1 + inside;
    if (!empty_row(begin, row_end)) ++claims_;
    at = static_cast<std::size_t>(row_end - pending_.data()) + 1;
    if (++rows == claims || at - start_ >= bytes) break;
  }
  block.size = at - start_;
  if (block.size == 0 && block.read_error.empty()) return false;
  // The block's buffer only grows too; its bytes past `size` are no part of it.
  if (block.bytes.size() < block.size) block.bytes.resize(block.size);
  std::memcpy(block.bytes.data(), pending_.data() + start_, block.size);
  consumed_ += block.size;
  start_ = at;
  return true;
}

}  // namespace quorvelin
