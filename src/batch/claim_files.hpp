#pragma once
// The input and output files of a run: opened so that the output is never the input, and a
// named output is truncated only once that is known.

#include <string>

namespace quorvelin {

class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  int get() const { return fd_; }
  // Closing a written file is where a full disk can show up: false with errno set.
  bool close();

 private:
  int fd_ = -1;
  bool owned_ = false;
};

// Opens the input (empty or "-": standard input) and the output (standard output likewise).
// An output that is the same file as a regular input is refused before a byte of it changes,
// and so is a `summary` or `report` file (written by name at the run's end; empty: none) that is
// the input or the output (then `summary_refused` is set). False with a message for the user in
// `error`.
bool open_claim_files(const std::string& input, const std::string& output,
                      const std::string& summary, const std::string& report, OpenFile& in,
                      OpenFile& out, std::string& error, bool& summary_refused);

}  // namespace quorvelin
