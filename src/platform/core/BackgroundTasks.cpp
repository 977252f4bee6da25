/*
 * Keeps each open task's expiration handler in a mutex-guarded map, plus one timer on the loop's
 * thread that starts on entering the background. When the timer fires, a snapshot of the non-null
 * handlers runs in identifier order, and the tasks stay open until ended.
 */
#include "platform/core/BackgroundTasks.h"

#include <limits>
#include <vector>

#include "platform/core/RunLoop.h"

namespace plat {

BackgroundTasks::BackgroundTasks(RunLoop* loop) : loop_(loop) {}

RunLoop& BackgroundTasks::loop() const { return loop_ ? *loop_ : RunLoop::main(); }

BackgroundTasks::~BackgroundTasks() {
  if (timer_) timer_->invalidate();
}

BackgroundTaskIdentifier BackgroundTasks::begin(std::function<void()> expirationHandler) {
  std::lock_guard<std::mutex> lock(mutex_);
  BackgroundTaskIdentifier id = next_++;
  tasks_[id] = std::move(expirationHandler);
  return id;
}

void BackgroundTasks::end(BackgroundTaskIdentifier id) {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.erase(id);
}

size_t BackgroundTasks::openCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

void BackgroundTasks::didEnterBackground() {
  // While a timer exists, including one that has already fired, further calls keep the first start
  // time; only willEnterForeground clears it.
  if (timer_) return;
  backgroundSince_ = loop().now();
  timer_ = loop().scheduleTimer(kBackgroundTime, false, [this](Timer&) { expire(); });
}

void BackgroundTasks::willEnterForeground() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  backgroundSince_ = -1;
}

double BackgroundTasks::timeRemaining() const {
  if (backgroundSince_ < 0) return std::numeric_limits<double>::max();
  // A task that entered the background at 100, with the clock now at 400, has 300 left; from 700
  // on it stays 0.
  double left = backgroundSince_ + kBackgroundTime - loop().now();
  return left > 0 ? left : 0;
}

// Handlers run without the lock, so they may end their own task.
void BackgroundTasks::expire() {
  std::vector<std::function<void()>> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, handler] : tasks_)
      if (handler) handlers.push_back(handler);
  }
  for (auto& h : handlers) h();
}

}  // namespace plat
