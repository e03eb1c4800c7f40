#pragma once
// Input claims one at a time, from a record file or a CSV file, numbered from 1.

#include <string>
#include <vector>

#include "batch/byte_streams.hpp"
#include "batch/claim_csv.hpp"

namespace quorvelin {

enum class ReadResult { kClaim, kEnd, kMalformed };

// 650 bytes and a newline per claim. The last claim may end without its newline.
class RecordClaimReader {
 public:
  explicit RecordClaimReader(LineInput& input) : input_(input) {}
  ReadResult next(ClaimRecord& claim, std::string& error);

 private:
  LineInput& input_;
  std::size_t number_ = 0;
};

// A header of field names, then one row a claim.
class CsvClaimReader {
 public:
  explicit CsvClaimReader(LineInput& input) : rows_(input) {}
  ReadResult next(ClaimRecord& claim, std::string& error);

 private:
  CsvRowReader rows_;
  CsvColumns columns_;
  bool header_read_ = false;
  std::vector<std::string> cells_;
  std::size_t count_ = 0;
  std::size_t number_ = 0;
};

}  // namespace quorvelin
