#include "records/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvelin {
namespace {

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a regular file";
  if (S_ISCHR(mode)) return "is a character device, not a regular file";
  if (S_ISBLK(mode)) return "is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

}  // namespace

RegularFile open_regular_file(const std::string& path) {
  RegularFile file;
  // O_NONBLOCK: a FIFO without a writer would otherwise hold the open for ever.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    file.error = errno;
    file.problem = std::string("cannot be opened: ") + std::strerror(file.error);
    return file;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    file.error = errno;
    file.problem = std::string("cannot be examined: ") + std::strerror(file.error);
    ::close(fd);
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    file.problem = kind_of(st.st_mode);
    ::close(fd);
    return file;
  }
  // A regular file is read with ordinary blocking reads (a file on a slow mount waits,
  // rather than reading as empty).
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    file.error = errno;
    file.problem = std::string("cannot be read: ") + std::strerror(file.error);
    ::close(fd);
    return file;
  }
  file.fd = fd;
  file.size = static_cast<std::uint64_t>(st.st_size);
  return file;
}

}  // namespace quorvelin
