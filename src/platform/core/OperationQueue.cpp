/*
 * Runs operations on a pool of worker threads. `addOperation` appends each operation to
 * `waiting_`. `schedule` moves those that are ready or cancelled into `running_` and `toStart_`
 * within the concurrency limit and starts workers as needed. `workerLoop` takes operations from
 * `toStart_` and calls `start`. When an operation finishes, its `whenFinished` callback calls
 * `onFinished`, which removes it, tells the observers and schedules again. `mutex_` guards the
 * lists and counters, while `changeMutex_` keeps each operation's Added announcement ahead of its
 * Finished one.
 */
#include "platform/core/OperationQueue.h"

#include <algorithm>

#include "platform/core/ThreadStartHooks.h"

namespace plat {

OperationQueue::OperationQueue(std::string name)
    : name_(std::move(name)), token_(std::make_shared<Token>()) {
  token_->queue = this;
}

// Resumes a suspended queue and waits until every operation has run and no `onFinished` is still
// in progress, then stops and joins the workers. Clearing `token_->queue` under its mutex makes
// later dependency callbacks do nothing.
OperationQueue::~OperationQueue() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    suspended_ = false;
  }
  schedule();
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return waiting_.empty() && running_.empty() && toStart_.empty() && busy_ == 0; });
  stopping_ = true;
  cv_.notify_all();
  lock.unlock();
  for (auto& t : workers_) t.join();
  std::lock_guard<std::mutex> tokenLock(token_->mutex);
  token_->queue = nullptr;
}

void OperationQueue::setMaxConcurrentOperationCount(int n) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    max_ = n;
  }
  schedule();
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return max_;
}

void OperationQueue::setSuspended(bool suspended) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    suspended_ = suspended;
  }
  if (!suspended) schedule();
}

bool OperationQueue::isSuspended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return suspended_;
}

void OperationQueue::addOperation(Operation::Block block) {
  addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

void OperationQueue::addOperation(std::shared_ptr<Operation> op) {
  if (!op || op->isFinished()) return;
  std::unique_lock<std::recursive_mutex> change(changeMutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(op);
  }
  notifyChange(Change::Added, op);
  change.unlock();
  // Registered after the announcement, so an operation cancelled meanwhile
  // is announced as finished only after it was announced as added.
  std::weak_ptr<Operation> weak = op;
  op->whenFinished([this, weak] {
    if (auto o = weak.lock()) onFinished(o);
  });
  // A dependency finishing elsewhere may make this one ready.
  std::vector<std::shared_ptr<Operation>> deps;
  {
    std::lock_guard<std::mutex> lock(op->mutex_);
    for (auto& d : op->dependencies_)
      if (auto s = d.lock()) deps.push_back(s);
  }
  for (auto& d : deps) {
    // Captures the token, not `this`, because a dependency may finish after this queue is gone.
    d->whenFinished([token = std::weak_ptr<Token>(token_)] {
      if (auto t = token.lock()) {
        std::lock_guard<std::mutex> lock(t->mutex);
        if (t->queue) t->queue->schedule();
      }
    });
  }
  schedule();
}

void OperationQueue::schedule() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (suspended_ || stopping_) return;
  for (;;) {
    // A negative `max_` means no limit, while a `max_` of 0 lets nothing start.
    if (max_ >= 0 && running_.size() >= static_cast<size_t>(max_)) break;
    auto it = std::find_if(waiting_.begin(), waiting_.end(),
                           [](const auto& op) { return op->isCancelled() || op->isReady(); });
    if (it == waiting_.end()) break;
    running_.push_back(*it);
    toStart_.push_back(*it);
    waiting_.erase(it);
  }
  // The thread cap is `max_` when positive, otherwise 64. Threads are added only while fewer
  // workers are idle than operations wait in `toStart_`: with `max_` 2, one idle worker and two
  // operations to start, one more thread is made. A new thread counts as idle from the moment it
  // is made.
  size_t cap = max_ > 0 ? static_cast<size_t>(max_) : 64;
  while (idleWorkers_ < toStart_.size() && workers_.size() < cap) {
    ++idleWorkers_;
    workers_.push_back(ThreadStartHooks::start([this] { workerLoop(); }));
  }
  cv_.notify_all();
}

void OperationQueue::workerLoop() {
  for (;;) {
    std::shared_ptr<Operation> op;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Woken by `schedule` or the destructor. Once `stopping_` is set, a worker still empties
      // `toStart_` before it returns.
      cv_.wait(lock, [&] { return stopping_ || !toStart_.empty(); });
      if (toStart_.empty()) return;
      op = std::move(toStart_.front());
      toStart_.pop_front();
      --idleWorkers_;
    }
    ThreadStartHooks::runPending();
    op->start();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++idleWorkers_;
    }
    idle_.notify_all();
  }
}

void OperationQueue::onFinished(const std::shared_ptr<Operation>& op) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // `busy_` keeps the destructor and `waitUntilAllOperationsAreFinished` waiting between the
    // removal below and the `schedule` that follows, while this callback still uses the queue.
    ++busy_;
  }
  {
    // Held across the removal and the announcement so they match the order of `addOperation`. It
    // is recursive, so an observer called here may add an operation on this same thread.
    std::lock_guard<std::recursive_mutex> change(changeMutex_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_.erase(std::remove(running_.begin(), running_.end(), op), running_.end());
      waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), op), waiting_.end());
    }
    notifyChange(Change::Finished, op);
  }
  schedule();
  std::lock_guard<std::mutex> lock(mutex_);
  --busy_;
  idle_.notify_all();
}

// Copies the observers and the count under `mutex_`, then calls them without it, so an observer
// may call back into the queue.
void OperationQueue::notifyChange(Change change, const std::shared_ptr<Operation>& op) {
  CountObserver observer;
  OperationObserver operationObserver;
  size_t count;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    observer = observer_;
    operationObserver = operationObserver_;
    count = waiting_.size() + running_.size();
  }
  if (observer) observer(count);
  if (operationObserver) operationObserver(change, op, count);
}

size_t OperationQueue::operationCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_.size() + running_.size();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<Operation>> all(running_.begin(), running_.end());
  all.insert(all.end(), waiting_.begin(), waiting_.end());
  return all;
}

void OperationQueue::cancelAllOperations() {
  // Cancels a snapshot. `schedule` then moves the cancelled waiting operations on, so they finish
  // and leave the queue.
  for (auto& op : operations()) op->cancel();
  schedule();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return waiting_.empty() && running_.empty() && busy_ == 0; });
}

void OperationQueue::setOperationCountObserver(CountObserver observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observer_ = std::move(observer);
}

void OperationQueue::setOperationObserver(OperationObserver observer) {
  // Taking `changeMutex_` makes the swap wait for any announcement already in progress.
  std::lock_guard<std::recursive_mutex> change(changeMutex_);
  std::lock_guard<std::mutex> lock(mutex_);
  operationObserver_ = std::move(observer);
}

}  // namespace plat
