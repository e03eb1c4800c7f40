// Loaded before the C library in a test run: the closing of a file opened for writing fails
// with EIO, as it can on a full network disk, while the file is closed all the same.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const Close real = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
  const int flags = ::fcntl(fd, F_GETFL);
  const bool written = fd > 2 && flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
  const int rc = real(fd);
  if (written && rc == 0) {
    errno = EIO;
    return -1;
  }
  return rc;
}
