#pragma once
// SHA-256 of the bytes a load reads, as they are read: the digest names what was priced with,
// not what the file holds when it is read again later.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/table_source.hpp"

namespace quorvelin {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const void* data, std::size_t size);
  std::uint64_t bytes() const { return bytes_; }
  // The digest of everything given so far, as 64 lower-case hex digits; the digest goes on.
  std::string hex() const;

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  std::uint64_t bytes_ = 0;
};

std::string sha256_hex(std::string_view bytes);

// One name for a set of files: SHA-256 over each file's digest (its 32 bytes) in table order.
std::string sources_digest(const std::vector<TableSource>& sources);

}  // namespace quorvelin
