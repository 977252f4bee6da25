#pragma once
// Runs operations on worker threads, at most `maxConcurrentOperationCount`
// at a time (unlimited when negative), in the order they were added among
// those that are ready. Observers learn every change of the operation count,
// and which operation came or went.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Operation.h"

namespace plat {

class OperationQueue {
 public:
  using CountObserver = std::function<void(size_t count)>;
  enum class Change : unsigned char { Added, Finished };
  // `count` is the number of operations right after the change.
  using OperationObserver = std::function<void(Change change, const std::shared_ptr<Operation>& op, size_t count)>;

  explicit OperationQueue(std::string name = "OperationQueue");
  // Cancels nothing: waits for every operation, then stops the workers.
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void setMaxConcurrentOperationCount(int n);
  int maxConcurrentOperationCount() const;
  void setSuspended(bool suspended);
  bool isSuspended() const;

  void addOperation(std::shared_ptr<Operation> op);
  void addOperation(Operation::Block block);

  // Operations not yet finished (waiting or running).
  size_t operationCount() const;
  std::vector<std::shared_ptr<Operation>> operations() const;
  void cancelAllOperations();
  void waitUntilAllOperationsAreFinished();

  // Called with the new count after every add and finish, on the thread that
  // caused the change, outside the queue's lock.
  void setOperationCountObserver(CountObserver observer);
  // Called after every add and every finish with the operation concerned,
  // on the thread that caused the change, outside the queue's lock. Calls
  // come one at a time and in the order the changes were made, so an
  // observer sees the queue go from empty to busy and back in order. Once
  // this returns, no call to a previous observer is still running.
  void setOperationObserver(OperationObserver observer);

 private:
  void schedule();
  void onFinished(const std::shared_ptr<Operation>& op);
  // With `changeMutex_` held: the count after the change, to the observers.
  void notifyChange(Change change, const std::shared_ptr<Operation>& op);
  void workerLoop();

  std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idle_;
  std::deque<std::shared_ptr<Operation>> waiting_;
  std::vector<std::shared_ptr<Operation>> running_;
  std::deque<std::shared_ptr<Operation>> toStart_;
  std::vector<std::thread> workers_;
  size_t idleWorkers_ = 0;
  int busy_ = 0;  // finish callbacks still inside this queue
  int max_ = -1;
  bool suspended_ = false;
  bool stopping_ = false;
  CountObserver observer_;
  OperationObserver operationObserver_;
  // Orders changes with their notifications; recursive so that an observer
  // may add an operation to this queue.
  std::recursive_mutex changeMutex_;
  // Lets a dependency in another queue wake this one while it exists.
  struct Token {
    std::mutex mutex;
    OperationQueue* queue;
  };
  std::shared_ptr<Token> token_;
};

}  // namespace plat
