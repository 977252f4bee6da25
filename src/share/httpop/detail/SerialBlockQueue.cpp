/*
 * Runs the blocks of one queue one at a time on the global queue. async appends a block and, if no
 * drain is in progress, schedules a drain that keeps the queue alive and takes blocks until none
 * is left. A thread-local pointer marks the running queue, so sync called from inside a block runs
 * the block at once instead of waiting on itself.
 */
#include "share/httpop/detail/SerialBlockQueue.h"

#include <future>

#include "platform/core/GlobalQueue.h"

namespace httpop::detail {

namespace {
thread_local const SerialBlockQueue* tRunningQueue = nullptr;
}

std::shared_ptr<SerialBlockQueue> SerialBlockQueue::create(std::string label) {
  return std::shared_ptr<SerialBlockQueue>(new SerialBlockQueue(std::move(label)));
}

bool SerialBlockQueue::isCurrent() const { return tRunningQueue == this; }

void SerialBlockQueue::async(Block block) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.push_back(std::move(block));
    // A drain already in progress will reach this block, so scheduling a second drain would let
    // blocks run at the same time.
    if (draining_) return;
    draining_ = true;
  }
  plat::GlobalQueue::get().async([self = shared_from_this()] { self->drain(); });
}

void SerialBlockQueue::sync(const Block& block) {
  if (isCurrent()) {
    block();
    return;
  }
  std::promise<void> done;
  auto future = done.get_future();
  async([&] {
    try {
      block();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  future.get();
}

// Runs on a global-queue worker, holding the queue through `self` of the
// caller, until no block is left.
void SerialBlockQueue::drain() {
  const SerialBlockQueue* outer = tRunningQueue;
  tRunningQueue = this;
  for (;;) {
    Block block;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (blocks_.empty()) {
        draining_ = false;
        break;
      }
      block = std::move(blocks_.front());
      blocks_.pop_front();
    }
    block();
  }
  tRunningQueue = outer;
}

}  // namespace httpop::detail
