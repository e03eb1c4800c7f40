#include "batch/claim_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quorvelin {
namespace {

// One file under two names or descriptors: a link, the same path, or a standard stream on it.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_standard(const std::string& path) {
  return path.empty() || path == "-";
}

std::string named(const std::string& path, const char* stream) {
  return is_standard(path) ? std::string(stream) : path;
}

}  // namespace

OpenFile::~OpenFile() {
  close();
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

bool OpenFile::close() {
  const bool owned = owned_;
  const int fd = std::exchange(fd_, -1);
  owned_ = false;
  if (!owned || fd < 0) return true;
  return ::close(fd) == 0;
}

bool open_claim_files(const std::string& input, const std::string& output,
                      const std::string& summary, const std::string& report, OpenFile& in,
                      OpenFile& out, std::string& error, bool& summary_refused) {
  if (is_standard(input)) {
    in = OpenFile(STDIN_FILENO, false);
  } else {
    const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = "cannot open the input " + input + ": " + std::strerror(errno);
      return false;
    }
    in = OpenFile(fd, true);
  }
  struct stat in_stat;
  if (::fstat(in.get(), &in_stat) != 0) {
    error =
        "cannot read the input " + named(input, "(standard input)") + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(in_stat.st_mode)) {
    error = "the input " + named(input, "(standard input)") + " is a folder";
    return false;
  }
  if (is_standard(output)) {
    out = OpenFile(STDOUT_FILENO, false);
  } else {
    // Not truncated yet: the file may turn out to be the input.
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = "cannot open the output " + output + ": " + std::strerror(errno);
      return false;
    }
    out = OpenFile(fd, true);
  }
  struct stat out_stat;
  if (::fstat(out.get(), &out_stat) != 0) {
    error =
        "cannot use the output " + named(output, "(standard output)") + ": " + std::strerror(errno);
    return false;
  }
  // Only a file or a disk can be eaten by its own output: a terminal or /dev/null may well be
  // input and output.
  if ((S_ISREG(in_stat.st_mode) || S_ISBLK(in_stat.st_mode)) && same_file(in_stat, out_stat)) {
    error = "the output " + named(output, "(standard output)") + " is the input file " +
            named(input, "(standard input)") + "; nothing was written: choose another output file";
    return false;
  }
  // The summary and the report are written over whatever files they name, after the run: were
  // either the input or the output, the claims would be lost to it.
  for (const auto& [kind, name] : {std::pair{"summary", &summary}, std::pair{"report", &report}}) {
    struct stat after_stat;
    if (name->empty() || ::stat(name->c_str(), &after_stat) != 0 || !S_ISREG(after_stat.st_mode))
      continue;
    const std::string what =
        same_file(after_stat, in_stat)    ? "input file " + named(input, "(standard input)")
        : same_file(after_stat, out_stat) ? "output file " + named(output, "(standard output)")
                                          : "";
    if (!what.empty()) {
      error = std::string("the ") + kind + " " + *name + " is the " + what +
              "; nothing was written: choose another " + kind + " file";
      summary_refused = true;
      return false;
    }
  }
  if (!is_standard(output) && S_ISREG(out_stat.st_mode) && ::ftruncate(out.get(), 0) != 0) {
    error = "cannot empty the output " + output + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace quorvelin
