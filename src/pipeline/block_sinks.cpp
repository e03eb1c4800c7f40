#include "pipeline/block_sinks.hpp"

#include <cerrno>

#include "records/write_all.hpp"

namespace quorvelin {

bool FileSink::write(std::string_view bytes) {
  return write_all(fd_, bytes);
}

bool PieceQueue::write(std::string_view bytes) {
  if (bytes.empty()) return true;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return left_ || pieces_.size() < most_; });
  if (left_) {
    errno = EPIPE;
    return false;
  }
  pieces_.emplace_back(bytes);
  changed_.notify_all();
  return true;
}

void PieceQueue::finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

bool PieceQueue::next(std::string& piece) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return finished_ || !pieces_.empty(); });
  if (pieces_.empty()) return false;
  // Every block waiting goes as one piece: a reader slower than the writers takes fewer, larger
  // pieces rather than falling further behind.
  piece = std::move(pieces_.front());
  pieces_.pop_front();
  for (; !pieces_.empty(); pieces_.pop_front()) piece.append(pieces_.front());
  changed_.notify_all();
  return true;
}

void PieceQueue::leave() {
  std::lock_guard lock(mutex_);
  left_ = true;
  pieces_.clear();
  changed_.notify_all();
}

}  // namespace quorvelin
