#pragma once
// The claim formats, one table: each format's name (as --from and --to and the completion give
// it), its content type (as the service takes and answers it), where it is read and written,
// and its writer's steps. A new format is a writer and one entry here.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/claim_sources.hpp"
#include "formats/priced_claim.hpp"

namespace quorvelin {

enum class ClaimFormat { kRecord, kCsv, kJsonl, kJson };

struct ClaimFormatEntry {
  ClaimFormat format;
  std::string_view name;
  std::string_view content_type;
  bool file_input;    // claim files are read in it (--from)
  bool file_output;   // claim files are written in it (--to)
  bool service_body;  // the service reads a request and answers in it
  bool digits;        // numbers can be written (and read) as the record's digit strings
  bool trace;         // a priced claim carries the calculator's intermediate amounts
  // Claims a thread takes at a time: a block's output stays well under a megabyte (a claim in
  // JSON Lines with its trace is some 5 KB).
  std::size_t block_claims;
  // Before the first claim, for priced or for unpriced claims.
  std::string (*header)(bool priced);
  // One claim, priced or as it stands; `first` for the first claim of the output.
  void (*write_priced)(std::string& out, const PricingResult& priced, bool digits, bool first);
  void (*write_claim)(std::string& out, const ClaimRecord& claim, bool digits, bool first);
  // After the last claim (a footer).
  std::string (*finish)();
  // The claims of a request body in this format; null when the service takes none. `single`
  // is set for a body of one claim object.
  std::unique_ptr<ClaimSource> (*read_body)(std::string_view body, bool& single, ClaimError& error);
  // The pieces of a large request body, for threads to read apart; null when the format's
  // bodies are read in order only.
  std::unique_ptr<BodyPieces> (*body_pieces)(std::string_view body, std::size_t bytes);
};

std::span<const ClaimFormatEntry> claim_formats();
// By name, or nullptr.
const ClaimFormatEntry* claim_format_named(std::string_view name);
const ClaimFormatEntry& claim_format(ClaimFormat format);
// By a request's Content-Type ("application/json; charset=utf-8" is JSON), or nullptr.
const ClaimFormatEntry* claim_format_of_content_type(std::string_view content_type);
// The names of the formats that files are read in (input) or written in.
std::vector<std::string> claim_file_formats(bool input);
// Names as a sentence says them: "record, csv or jsonl".
std::string either_of(const std::vector<std::string>& names);

}  // namespace quorvelin
