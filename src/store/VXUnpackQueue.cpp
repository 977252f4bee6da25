#include "store/VXUnpackQueue.h"

#include "platform/core/PendingWork.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SerialQueue.h"

namespace store {

VXUnpackQueue::VXUnpackQueue()
    : pending_(std::make_shared<std::atomic<int>>(0)), queue_(std::make_unique<plat::SerialQueue>("VXStore.unpack")) {}

// The queue's destructor runs what is queued and joins its thread; their
// `done` parts go to the main loop and find their receivers gone.
VXUnpackQueue::~VXUnpackQueue() = default;

void VXUnpackQueue::run(std::function<void()> work, std::function<void()> done) {
  ++*pending_;
  plat::RunLoop* loop = &plat::RunLoop::main();
  // Counted as the program's pending work until `done` has run, so a script
  // that settles waits for the unpack.
  auto token = plat::PendingWork::scope();
  queue_->async([work = std::move(work), done = std::move(done), pending = pending_, loop, token]() mutable {
    work();
    loop->post([done = std::move(done), pending, token] {
      --*pending;
      if (done) done();
    });
  });
}

}  // namespace store
