#pragma once
// The store's one serial queue for unpacking archives and parsing
// documents, off the main loop. Each job's `done` part runs on the main loop
// after its work, in submission order; until then the job counts as the
// process's pending work (`plat::PendingWork`). The thread that drives the
// loop submits (checked in debug builds) and hears back.

#include <atomic>
#include <functional>
#include <memory>

namespace plat {
class RunLoop;
class SerialQueue;
}

namespace store {

class VXUnpackQueue {
 public:
  // `done` parts run on `loop` (the main loop in the program).
  explicit VXUnpackQueue(plat::RunLoop& loop);
  ~VXUnpackQueue();
  VXUnpackQueue(const VXUnpackQueue&) = delete;
  VXUnpackQueue& operator=(const VXUnpackQueue&) = delete;

  // `work` runs on the queue, then `done` on the loop. `done` should
  // hold its receiver weakly: it may run after the receiver is gone.
  void run(std::function<void()> work, std::function<void()> done);
  // Jobs whose `done` has not run yet.
  int pending() const { return pending_->load(); }

 private:
  plat::RunLoop& loop_;
  std::shared_ptr<std::atomic<int>> pending_;
  std::unique_ptr<plat::SerialQueue> queue_;
};

}  // namespace store
