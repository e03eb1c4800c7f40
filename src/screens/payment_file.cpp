/*
 * Builds a file name from a claim id and a time, and writes a text to a new file under such a
 * name. The stem is made first and handed to the save, which tries numbered names until one can be
 * created. A failure comes back as a message with the path it concerns.
 */
#include "screens/payment_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "records/write_all.hpp"

namespace quorvelin {
namespace {

constexpr int kMostNumbered = 999;

bool safe_in_name(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

}  // namespace

std::string payment_file_stem(std::string_view claim_id, const std::tm& when) {
  // Trailing blanks and NULs are padding, so they go before the substitution: "AB1  " gives "AB1",
  // while "A B1" gives "A_B1".
  while (!claim_id.empty() && (claim_id.back() == ' ' || claim_id.back() == '\0'))
    claim_id.remove_suffix(1);
  std::string id;
  for (char c : claim_id) id += safe_in_name(c) ? c : '_';
  if (id.empty()) id = "claim";
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &when);
  return "quorvelin-" + id + "-" + stamp;
}

PaymentFileResult save_payment_file(const std::string& folder, const std::string& stem,
                                    std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = folder.empty() ? fs::current_path(ec) : fs::path(folder);
  if (ec) base = ".";
  for (int n = 1; n <= kMostNumbered; ++n) {
    // The first try has no number, so the second is "-2" and the last "-999".
    const fs::path path =
        base /
        (stem + (n == 1 ? std::string() : std::string("-").append(std::to_string(n))) + ".txt");
    // O_EXCL: an existing file, or a link planted under the name, is never written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      // Only a taken name moves on to the next number; another error, such as a missing folder,
      // ends the search at once.
      if (errno == EEXIST) continue;
      return {false,
              std::string("The payment was not saved (") + std::strerror(errno) +
                  (folder.empty() ? "" : "; QUORVELIN_SAVE_DIR names the folder") + "):",
              path.string()};
    }
    const bool written = write_all(fd, text);
    // Kept before close, which may overwrite errno and hide why the write failed.
    const int write_error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      const int error = !written ? write_error : errno;
      ::unlink(path.c_str());
      return {false, std::string("The payment was not saved (") + std::strerror(error) + "):",
              path.string()};
    }
    return {true, "Payment saved to:", path.string()};
  }
  return {false,
          "The payment was not saved (every name up to -" + std::to_string(kMostNumbered) +
              " is taken):",
          (base / stem).string() + ".txt"};
}

}  // namespace quorvelin
