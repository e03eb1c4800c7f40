#pragma once
// Where the ordered workers write their blocks, in input order: a file, a text in memory, or a
// queue that hands each block to a reader on another thread as soon as it is written.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quorvelin {

class BlockSink {
 public:
  virtual ~BlockSink() = default;
  // False when the bytes could not be written (errno then says why).
  virtual bool write(std::string_view bytes) = 0;
  // The same for the bytes of a text the sink may keep: it may take the text and leave another
  // in its place, empty or with the room of an earlier one, sparing a copy.
  virtual bool write_text(std::string& text) { return write(text); }
};

// Written whole to a file descriptor.
class FileSink : public BlockSink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  bool write(std::string_view bytes) override;

 private:
  int fd_;
};

// Appended to a text.
class TextSink : public BlockSink {
 public:
  explicit TextSink(std::string& text) : text_(text) {}
  bool write(std::string_view bytes) override {
    text_.append(bytes);
    return true;
  }

 private:
  std::string& text_;
};

// Blocks handed from the writer to a reader that sends them on as they come: at most
// `most_pieces` wait, so a reader that is slower than the pricing holds the writer back
// rather than the answer growing whole in memory.
class PieceQueue : public BlockSink {
 public:
  explicit PieceQueue(std::size_t most_pieces) : most_(most_pieces) {}

  // The writer's side: waits while the queue is full; false once the reader has left.
  bool write(std::string_view bytes) override;
  bool write_text(std::string& text) override;
  // No piece follows the last one written.
  void finish();

  // The reader's side: the next block, or the small blocks waiting joined, waiting for one;
  // false when none is left. `piece` may come holding a piece already sent, whose room is
  // kept for the blocks to come: fresh room costs a page fault for each page first written.
  bool next(std::string& piece);
  // The reader takes no more: the writer's next write fails, and nothing waits for it.
  void leave();

 private:
  bool push(std::string piece);        // waits while the queue is full
  std::string spare();                 // room for a block, empty when none is kept
  void keep_room(std::string& piece);  // with the lock held

  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pieces_;
  std::vector<std::string> spare_;  // room of pieces sent, for the blocks to come
  bool finished_ = false;
  bool left_ = false;
};

}  // namespace quorvelin
