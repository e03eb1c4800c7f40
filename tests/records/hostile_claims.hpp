#pragma once
// Claims as a damaged or legacy file holds them: every byte class in every field, filler and
// reserved byte, and text that itself looks like the raw form. A format that carries these
// back byte for byte carries any record.

#include <cstddef>
#include <string>
#include <vector>

#include "records/claim_builder.hpp"

namespace quorvelin::testing {

inline std::vector<ClaimRecord> hostile_claims() {
  const std::string classes[] = {"0",    "7",    "A",  ".",  std::string(1, '\0'),
                                 "\xFF", "\xE9", "\n", "\r", ",",
                                 "\"",   "\\",   " ",  "\t", "r"};
  struct Span {
    std::size_t offset;
    std::size_t width;
  };
  std::vector<Span> spans;
  for (const ClaimField& f : claim_fields()) spans.push_back({f.offset, f.width});
  spans.push_back({offsetof(ClaimRecord, filler_36), sizeof(ClaimRecord::filler_36)});
  spans.push_back({offsetof(ClaimRecord, filler_50), sizeof(ClaimRecord::filler_50)});
  spans.push_back({offsetof(ClaimRecord, filler_599), sizeof(ClaimRecord::filler_599)});
  std::vector<ClaimRecord> claims;
  for (const Span& span : spans) {
    for (const std::string& byte : classes) {
      ClaimRecord claim = numbered_claim(static_cast<int>(claims.size())).claim();
      char* to = reinterpret_cast<char*>(&claim) + span.offset;
      for (std::size_t i = 0; i < span.width; ++i) to[i] = i % 2 ? byte[0] : '1';
      claims.push_back(claim);
      to[span.width - 1] = byte[0];  // the byte last as well, where trailing blanks are cut
      claims.push_back(claim);
    }
  }
  // Text whose own characters begin like the raw form.
  for (const ClaimField& f : claim_fields()) {
    if (f.kind != FieldKind::kText || f.width < 4) continue;
    ClaimRecord claim = numbered_claim(static_cast<int>(claims.size())).claim();
    const std::string text = std::string("raw:\\x41").substr(0, f.width);
    std::memset(f.data(claim), ' ', f.width);
    std::memcpy(f.data(claim), text.data(), text.size());
    claims.push_back(claim);
  }
  return claims;
}

}  // namespace quorvelin::testing
