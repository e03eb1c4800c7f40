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
  std::string piece = spare();
  piece.assign(bytes);  // copied before the lock, so the reader never waits for it
  return push(std::move(piece));
}

bool PieceQueue::write_text(std::string& text) {
  if (text.empty()) return true;
  std::string room = spare();
  const bool pushed = push(std::move(text));
  text = std::move(room);
  return pushed;
}

bool PieceQueue::push(std::string piece) {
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

std::string PieceQueue::spare() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) return {};
  std::string room = std::move(spare_.back());
  spare_.pop_back();
  return room;
}

void PieceQueue::keep_room(std::string& piece) {
  piece.clear();  // a piece sent is never given again, kept or not
  if (piece.capacity() > 0 && spare_.size() < most_) spare_.push_back(std::move(piece));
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
    keep_room(piece);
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
    std::lock_guard lock(mutex_);
    for (std::size_t i = 1; i < taken.size(); ++i) keep_room(taken[i]);
  }
  return true;
}

void PieceQueue::leave() {
  std::lock_guard lock(mutex_);
  left_ = true;
  pieces_.clear();
  spare_.clear();
  changed_.notify_all();
}

}  // namespace quorvelin
