#pragma once
// What a claim file's reading checks before a row or record is parsed: a record's length and
// newline, and a file that looks like CSV.

#include <string>
#include <string_view>
#include <vector>

#include "formats/claim_csv.hpp"

namespace quorvelin {

inline constexpr std::size_t kRecordBytes = sizeof(ClaimRecord) + 1;

// One record read by length: `bytes` are up to 651 bytes of the input from the record's start,
// fewer only at the end of the input. Any byte inside the 650 is data; the 651st must be a
// newline, and the last record may end without it. False with the reason, naming the record.
bool check_record(std::string_view bytes, std::size_t number, std::string& error);

// Whether the first line of a file reads as a CSV header of claim columns.
bool looks_like_csv_header(std::string_view start);

}  // namespace quorvelin
