#include "pipeline/block_sinks.hpp"

#include <cerrno>
#include <vector>

#include "records/write_all.hpp"

namespace quorvelin {
namespace {

// The most bytes of waiting blocks joined into one piece for the reader.
constexpr std::size_t kJoinedBytes = std::size_t{256} << 10;

}  // namespace

bool FileSink::write(std::string_view bytes) {
  return write_all(fd_, bytes);
}

bool PieceQueue::write(std::string_view bytes) {
  if (bytes.empty()) return true;
  std::string piece(bytes);  // copied before the lock, so the reader never waits for it
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return left_ || pieces_.size() < most_; });
  if (left_) {
    errno = EPIPE;
    return false;
  }
  pieces_.push_back(std::move(piece));
  changed_.notify_all();
  return true;
}

void PieceQueue::finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

bool PieceQueue::next(std::string& piece) {
  std::vector<std::string> taken;
  std::size_t bytes = 0;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_ || !pieces_.empty(); });
    if (pieces_.empty()) return false;
    // Small blocks waiting go on as one piece, so the reader sends fewer and larger ones; a
    // large block goes alone, moved rather than copied.
    do {
      bytes += pieces_.front().size();
      taken.push_back(std::move(pieces_.front()));
      pieces_.pop_front();
    } while (!pieces_.empty() && bytes + pieces_.front().size() <= kJoinedBytes);
    changed_.notify_all();
  }
  piece = std::move(taken.front());
  if (taken.size() > 1) {
    piece.reserve(bytes);
    for (std::size_t i = 1; i < taken.size(); ++i) piece.append(taken[i]);
  }
  return true;
}

void PieceQueue::leave() {
  std::lock_guard lock(mutex_);
  left_ = true;
  pieces_.clear();
  changed_.notify_all();
}

}  // namespace quorvelin
