#pragma once
// A serial dispatch queue: one thread running submitted blocks in FIFO order.
//
// A submission made from code already running on this queue runs inline, at
// once, for `sync` and `async` alike: the GPU context queue depends on that
// (a filter rendering inside a frame callback submits to its own queue).

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace plat {

class SerialQueue {
 public:
  using Block = std::function<void()>;

  explicit SerialQueue(std::string label);
  // Runs what is already queued, then joins the thread.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }
  // True when the calling code runs on this queue.
  bool isCurrent() const;
  // The queue the calling code runs on, or null.
  static SerialQueue* current();

  void async(Block block);
  // Blocks the caller until `block` has run on the queue.
  void sync(const Block& block);
  // Waits until everything submitted so far has run.
  void drain() { sync([] {}); }

 private:
  void loop();
  std::string label_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Block> blocks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace plat
