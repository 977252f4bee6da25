/*
 * One worker thread pops blocks from a mutex-guarded deque and runs them in order. A thread-local
 * pointer marks that thread, so submissions made from inside it run inline. sync waits on a
 * promise that its queued block fulfils, and the destructor lets queued blocks finish before the
 * thread ends.
 */
#include "platform/core/SerialQueue.h"

#include <pthread.h>

#include <future>

#include "platform/core/ThreadStartHooks.h"

namespace plat {

namespace {
thread_local SerialQueue* tCurrent = nullptr;
}

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
  thread_ = ThreadStartHooks::start([this] { loop(); });
  // Linux limits thread names to 15 characters plus the terminator.
  pthread_setname_np(thread_.native_handle(), label_.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) {
    if (isCurrent()) thread_.detach();  // destroyed from its own block: let it end by itself
    else thread_.join();
  }
}

bool SerialQueue::isCurrent() const { return tCurrent == this; }

SerialQueue* SerialQueue::current() { return tCurrent; }

void SerialQueue::async(Block block) {
  if (isCurrent()) {
    block();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.push_back(std::move(block));
  }
  cv_.notify_one();
}

void SerialQueue::sync(const Block& block) {
  if (isCurrent()) {
    block();
    return;
  }
  std::promise<void> done;
  auto future = done.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Capturing by reference works here because the caller blocks on the future until the block
    // has run; an exception is passed back to it.
    blocks_.push_back([&] {
      try {
        block();
        done.set_value();
      } catch (...) {
        done.set_exception(std::current_exception());
      }
    });
  }
  cv_.notify_one();
  future.get();
}

void SerialQueue::loop() {
  tCurrent = this;
  for (;;) {
    Block block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [&] { return stopping_ || !blocks_.empty(); });
      // Breaks only once stopping is set and the deque is empty, so the destructor waits for
      // queued blocks.
      if (blocks_.empty()) break;
      block = std::move(blocks_.front());
      blocks_.pop_front();
    }
    ThreadStartHooks::runPending();
    block();
  }
  tCurrent = nullptr;
}

}  // namespace plat
