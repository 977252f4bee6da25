#pragma once
// A unit of work for an `OperationQueue`.
//
// A plain operation overrides `main()`; it is finished when `main()` returns.
// An asynchronous operation returns true from `isAsynchronous()`, begins its
// work in `main()` (on a queue worker) and calls `finish()` itself later, from
// any thread. Cancelling only sets a flag that the work reads; a cancelled
// operation that has not started finishes without running `main()`.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

class OperationQueue;

class Operation : public std::enable_shared_from_this<Operation> {
 public:
  using Block = std::function<void()>;
  virtual ~Operation() = default;

  virtual bool isAsynchronous() const { return false; }
  bool isCancelled() const { return cancelled_.load(); }
  bool isExecuting() const { return executing_.load(); }
  bool isFinished() const { return finished_.load(); }
  // Ready when every dependency has finished.
  bool isReady() const;

  virtual void cancel();
  void addDependency(std::shared_ptr<Operation> op);
  // Runs once, on the thread that finishes the operation.
  void setCompletionBlock(Block block);

  // Runs the operation on the calling thread (what a queue worker does).
  void start();
  // Blocks until finished. Never call on the thread that must finish it.
  void waitUntilFinished();

 protected:
  virtual void main() {}
  // Marks the operation finished; safe to call more than once.
  void finish();

 private:
  friend class OperationQueue;
  // Runs `fn` once the operation has finished (at once if it already has).
  void whenFinished(std::function<void()> fn);
  std::atomic<bool> cancelled_{false}, executing_{false}, finished_{false};
  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<Operation>> dependencies_;
  Block completion_;
  std::vector<std::function<void()>> finishObservers_;
};

// An operation that runs one block.
class BlockOperation final : public Operation {
 public:
  explicit BlockOperation(Block block) : block_(std::move(block)) {}

 protected:
  void main() override {
    if (block_) block_();
  }

 private:
  Block block_;
};

}  // namespace plat
