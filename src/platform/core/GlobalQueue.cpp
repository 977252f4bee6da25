/*
 * Backs each priority with a fixed pool of detached worker threads sharing one mutex-guarded
 * deque. async appends a block and wakes one worker, workers take blocks from the front, and sync
 * waits on a promise that its queued block fulfils.
 */
#include "platform/core/GlobalQueue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/ThreadStartHooks.h"

namespace plat {

struct GlobalQueue::Pool {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Block> blocks;
  std::vector<std::thread> threads;
};

GlobalQueue::GlobalQueue(int threads) : pool_(new Pool) {
  for (int i = 0; i < threads; ++i) {
    pool_->threads.push_back(ThreadStartHooks::start([p = pool_] {
      for (;;) {
        Block b;
        {
          std::unique_lock<std::mutex> lock(p->mutex);
          // The predicate absorbs spurious wakeups; the block runs after the lock is dropped so
          // other workers keep taking blocks.
          p->cv.wait(lock, [&] { return !p->blocks.empty(); });
          b = std::move(p->blocks.front());
          p->blocks.pop_front();
        }
        ThreadStartHooks::runPending();
        b();
      }
    }));
    // The pools live as long as the process.
    pool_->threads.back().detach();
  }
}

GlobalQueue& GlobalQueue::get(QueuePriority priority) {
  // Built on first use with 4, 4, 2 and 2 workers; Default and any unlisted value get the normal
  // queue.
  static GlobalQueue high(4), normal(4), low(2), background(2);
  switch (priority) {
    case QueuePriority::High: return high;
    case QueuePriority::Low: return low;
    case QueuePriority::Background: return background;
    default: return normal;
  }
}

void GlobalQueue::async(Block block) {
  {
    std::lock_guard<std::mutex> lock(pool_->mutex);
    pool_->blocks.push_back(std::move(block));
  }
  pool_->cv.notify_one();
}

void GlobalQueue::sync(const Block& block) {
  std::promise<void> done;
  auto f = done.get_future();
  async([&] {
    block();
    done.set_value();
  });
  // done and block are captured by reference; they stay valid because f.get() returns only after
  // set_value.
  f.get();
}

}  // namespace plat
