#pragma once
// Where a table of a run came from, so that a reader of a run's summary can tell which files
// priced it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvelin {

struct TableSource {
  std::string label;  // "CBSA File", as the load messages name it
  std::string path;
  std::uint64_t bytes = 0;  // read at load
  std::string sha256;       // of the bytes read at load: 64 lower-case hex digits
  std::size_t entries = 0;  // records stored in the table
};

}  // namespace quorvelin
