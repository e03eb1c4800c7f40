#pragma once
// Claims worked by threads in blocks and written in input order: the input is cut into blocks
// in turn, each thread works its block (parses, prices and formats it), and whichever thread
// hands in the block next due writes it and every ready one after it. Work in flight is a
// block per thread and some more, of bounded bytes.

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "formats/input_blocks.hpp"
#include "pipeline/block_sinks.hpp"

namespace quorvelin {

// A block and what became of it, handed from its thread to the writer; `Extra` is what the
// block adds to the run.
template <class Extra>
struct WorkChunk {
  InputBlock block;
  std::size_t number = 0;
  bool in_place = false;  // the block's own bytes are written, `output_size` of them
  std::size_t output_size = 0;
  std::string out;
  std::string stopped;        // the claim or the read that stops the run after this block
  bool to_take_back = false;  // written, and what only a written chunk adds not yet taken back
  Extra extra;

  std::string_view output() const {
    return in_place ? std::string_view(block.bytes.data(), output_size) : std::string_view(out);
  }
};

template <class Extra, class Areas>
struct OrderedWork {
  std::size_t block_claims = 1;
  std::size_t block_bytes = std::size_t{1} << 19;
  // On a thread, with that thread's areas: the block's output and what it adds.
  std::function<void(WorkChunk<Extra>&, Areas&)> process;
  // On a thread about to use a written chunk again, and at the end on the first areas for
  // every chunk: what only a written chunk adds, taken back once. May be empty.
  std::function<void(WorkChunk<Extra>&, Areas&)> take_back;
  // In input order, one at a time, once the block's output has been written.
  std::function<void(WorkChunk<Extra>&)> written;
};

struct OrderedOutcome {
  bool write_failed = false;
  int write_error = 0;
};

namespace ordered_detail {

template <class Extra, class Areas>
class Workers {
 public:
  using Chunk = WorkChunk<Extra>;

  Workers(BlockInput& input, BlockSink& sink, const OrderedWork<Extra, Areas>& work,
          std::size_t threads)
      : input_(input),
        sink_(sink),
        work_(work),
        chunks_(threads + std::min<std::size_t>(threads, 16)),
        ready_(chunks_.size(), nullptr) {
    for (Chunk& chunk : chunks_) free_.push_back(&chunk);
  }

  void run(Areas& areas) {
    for (;;) {
      Chunk* chunk = free_chunk();
      take_back(*chunk, areas);
      if (!read_block(*chunk)) {
        give_back(chunk);
        return;
      }
      chunk->in_place = false;
      chunk->output_size = 0;
      chunk->out.clear();
      chunk->stopped.clear();
      work_.process(*chunk, areas);
      if (chunk->stopped.empty() && !chunk->block.read_error.empty())
        chunk->stopped = chunk->block.read_error;
      hand_in(chunk);
    }
  }

  // What no thread took back, after the threads have ended.
  void take_back_all(Areas& areas) {
    for (Chunk& chunk : chunks_) take_back(chunk, areas);
  }

  const OrderedOutcome& outcome() const { return outcome_; }

 private:
  void take_back(Chunk& chunk, Areas& areas) {
    if (!chunk.to_take_back) return;
    chunk.to_take_back = false;
    if (work_.take_back) work_.take_back(chunk, areas);
  }

  bool read_block(Chunk& chunk) {
    std::lock_guard lock(input_mutex_);
    if (input_done_) return false;
    if (!input_.next(chunk.block, work_.block_claims, work_.block_bytes)) {
      input_done_ = true;
      return false;
    }
    chunk.number = blocks_read_++;
    return true;
  }

  // A chunk to fill; waits while every chunk is in flight.
  Chunk* free_chunk() {
    std::unique_lock lock(output_mutex_);
    chunk_freed_.wait(lock, [&] { return !free_.empty(); });
    Chunk* chunk = free_.back();
    free_.pop_back();
    return chunk;
  }

  void give_back(Chunk* chunk) {
    std::lock_guard lock(output_mutex_);
    free_.push_back(chunk);
    chunk_freed_.notify_one();
  }

  // A worked chunk waits until the chunks before it are written; whichever thread hands in
  // the next one to write writes it and every ready one after it, so no thread waits for its
  // turn while there is work to read.
  void hand_in(Chunk* chunk) {
    std::unique_lock lock(output_mutex_);
    ready_[chunk->number % ready_.size()] = chunk;
    if (writing_) return;
    writing_ = true;
    for (;;) {
      Chunk* next = ready_[blocks_written_ % ready_.size()];
      if (next == nullptr || next->number != blocks_written_) break;
      ready_[blocks_written_ % ready_.size()] = nullptr;
      const bool stopped = stopped_;
      lock.unlock();
      bool wrote = true;
      int error = 0;
      if (!stopped) {
        wrote = next->in_place ? sink_.write(next->output()) : sink_.write_text(next->out);
        error = errno;
      }
      lock.lock();
      if (!stopped) account(*next, wrote, error);
      ++blocks_written_;
      free_.push_back(next);
      chunk_freed_.notify_one();
    }
    writing_ = false;
  }

  void account(Chunk& chunk, bool wrote, int error) {
    if (!wrote) {
      outcome_.write_failed = true;
      outcome_.write_error = error;
      stop();
      return;
    }
    chunk.to_take_back = true;
    if (work_.written) work_.written(chunk);
    if (!chunk.stopped.empty()) stop();
  }

  // Nothing more is read once the run has stopped.
  void stop() {
    stopped_ = true;
    std::lock_guard input_lock(input_mutex_);
    input_done_ = true;
  }

  BlockInput& input_;
  BlockSink& sink_;
  const OrderedWork<Extra, Areas>& work_;

  std::mutex input_mutex_;
  bool input_done_ = false;
  std::size_t blocks_read_ = 0;

  // A chunk a thread and some more, up to 16: a thread fills a new one while one of its own
  // waits for an earlier chunk to be written.
  std::vector<Chunk> chunks_;
  std::mutex output_mutex_;
  std::condition_variable chunk_freed_;
  std::vector<Chunk*> free_;
  // Chunks in flight are at most all of them, so their numbers differ modulo their count.
  std::vector<Chunk*> ready_;
  bool writing_ = false;
  std::size_t blocks_written_ = 0;
  bool stopped_ = false;
  OrderedOutcome outcome_;
};

}  // namespace ordered_detail

// Works `input` on as many threads as `areas` has entries (the calling thread is the first)
// and writes each block's output to `sink` in input order. Stops after a block that says it
// stops the run, or when a write fails.
template <class Extra, class Areas>
OrderedOutcome run_ordered(BlockInput& input, BlockSink& sink, std::vector<Areas>& areas,
                           const OrderedWork<Extra, Areas>& work) {
  ordered_detail::Workers<Extra, Areas> workers(input, sink, work,
                                                std::max<std::size_t>(1, areas.size()));
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 1; i < areas.size(); ++i)
      threads.emplace_back([&, i] { workers.run(areas[i]); });
    workers.run(areas[0]);
  }
  workers.take_back_all(areas[0]);
  return workers.outcome();
}

}  // namespace quorvelin
