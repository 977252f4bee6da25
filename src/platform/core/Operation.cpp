/*
 * Drives an operation's life. `start` runs `main` once on the caller's thread and finishes plain
 * operations itself. `finish` sets the flag once, then runs the completion block and the queued
 * finish observers outside the mutex. `whenFinished` reads the flag under the mutex, so each
 * observer either joins the list `finish` takes or runs at once.
 */
#include "platform/core/Operation.h"

#include <condition_variable>

namespace plat {

bool Operation::isReady() const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& d : dependencies_)
    if (auto op = d.lock(); op && !op->isFinished()) return false;
  return true;
}

void Operation::cancel() { cancelled_ = true; }

void Operation::addDependency(std::shared_ptr<Operation> op) {
  std::lock_guard<std::mutex> lock(mutex_);
  dependencies_.push_back(op);
}

void Operation::setCompletionBlock(Block block) {
  std::lock_guard<std::mutex> lock(mutex_);
  completion_ = std::move(block);
}

void Operation::start() {
  // The exchange lets only one caller get past here, so `main` runs at most once even when two
  // threads call `start`. A finished operation is skipped.
  if (finished_ || executing_.exchange(true)) return;
  if (isCancelled()) {
    finish();
    return;
  }
  main();
  if (!isAsynchronous()) finish();
}

void Operation::finish() {
  if (finished_.exchange(true)) return;
  executing_ = false;
  Block completion;
  std::vector<std::function<void()>> observers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    completion = std::move(completion_);
    observers = std::move(finishObservers_);
  }
  auto keep = weak_from_this().lock();  // stay alive through the callbacks
  if (completion) completion();
  for (auto& o : observers) o();
}

void Operation::whenFinished(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!finished_) {
      finishObservers_.push_back(std::move(fn));
      return;
    }
  }
  fn();
}

void Operation::waitUntilFinished() {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!finished_) {
      // The observer refers to locals of this frame. That holds because the wait below does not
      // return until the observer has set `done`.
      finishObservers_.push_back([&] {
        std::lock_guard<std::mutex> l(m);
        done = true;
        cv.notify_all();
      });
    } else {
      done = true;
    }
  }
  std::unique_lock<std::mutex> l(m);
  cv.wait(l, [&] { return done; });
}

}  // namespace plat
