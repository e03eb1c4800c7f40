#pragma once
// Opening a file the program reads at start-up (reference files, the panel file) so that
// nothing the path names can stall it: the open never waits (a FIFO without a writer), and
// only a regular file is kept, since a device or a pipe may never end.

#include <cstdint>
#include <string>

namespace quorvelin {

struct RegularFile {
  int fd = -1;             // open for reading, blocking reads, close-on-exec; -1 on failure
  int error = 0;           // errno of a failed open
  std::string problem;     // what is wrong with the path, in words ("is a FIFO, not a file")
  std::uint64_t size = 0;  // bytes, when open
};

// Opens `path` for reading when it names a regular file. Otherwise `fd` is -1 and `problem`
// says why; `error` is the open's errno, or 0 when the path opened but is not a regular file.
RegularFile open_regular_file(const std::string& path);

}  // namespace quorvelin
