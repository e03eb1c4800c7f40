#pragma once
// The service's log: lines go into a bounded queue that a thread of its own writes to standard
// error, so a request never waits on a slow or stalled reader of the log. When the queue is
// full a line is dropped and counted; the count is written once the queue has room again.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace quorvelin {

class LogQueue {
 public:
  explicit LogQueue(int fd, std::size_t most_bytes = std::size_t{1} << 20);
  // Writes what is queued, waiting for the reader at most a few seconds.
  ~LogQueue();
  LogQueue(const LogQueue&) = delete;
  LogQueue& operator=(const LogQueue&) = delete;

  // Queues one or more whole lines; never waits for the writer.
  void write(std::string lines);
  // Waits until what is queued now has been written, or `seconds` have passed; true when written.
  bool flush(int seconds);

  // What the threads share; defined where they are.
  struct State;

 private:
  std::shared_ptr<State> state_;  // shared with the writer, which may outlive a stalled reader
  std::thread writer_;
};

}  // namespace quorvelin
