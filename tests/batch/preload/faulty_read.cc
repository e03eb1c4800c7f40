// Loaded before the C library in a test run: reads of one file misbehave as on a failing disk.
// QUORVELIN_FAULTY_FILE names the file (its full path); QUORVELIN_FAULT says how:
//   eio    the first read gives at most 1000 bytes, every later one fails with EIO
//   stall  every read waits for ever, as on a disk that no longer answers (signals still come)

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool is_faulty(int fd) {
  const char* faulty = std::getenv("QUORVELIN_FAULTY_FILE");
  if (faulty == nullptr || fd < 0) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n < 0) return false;
  path[n] = '\0';
  return std::strcmp(path, faulty) == 0;
}

constexpr int kFds = 4096;
bool g_read_once[kFds];

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
  if (!is_faulty(fd)) return real(fd, buffer, size);
  const char* fault = std::getenv("QUORVELIN_FAULT");
  if (fault != nullptr && std::strcmp(fault, "stall") == 0) {
    for (;;) ::pause();
  }
  if (fd < kFds && !g_read_once[fd]) {
    g_read_once[fd] = true;
    return real(fd, buffer, size < 1000 ? size : 1000);
  }
  errno = EIO;
  return -1;
}
