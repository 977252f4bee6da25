#include "store/catalog/VXUnpackQueue.h"

#include "platform/core/PendingWork.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ThreadOwner.h"

namespace store {

VXUnpackQueue::VXUnpackQueue(plat::RunLoop& loop)
    : loop_(loop),
      pending_(std::make_shared<std::atomic<int>>(0)), queue_(std::make_unique<plat::SerialQueue>("VXStore.unpack")) {}

// The queue's destructor runs what is queued and joins its thread; their
// `done` parts go to the loop and find their receivers gone.
VXUnpackQueue::~VXUnpackQueue() = default;

// Each job also counts as the process's pending work until its `done` part
// has run (or is dropped with a loop that never runs it), so a headless
// script's "settle" waits for unpacking as it waits for the network.
void VXUnpackQueue::run(std::function<void()> work, std::function<void()> done) {
  VX_ASSERT_OWNER(loop_.isCurrentThread(), "VXUnpackQueue::run used off the thread that drives its loop");
  ++*pending_;
  plat::RunLoop* loop = &loop_;
  queue_->async([work = std::move(work), done = std::move(done), pending = pending_, loop,
                 token = plat::PendingWork::scope()]() mutable {
    work();
    loop->post([done = std::move(done), pending, token = std::move(token)]() mutable {
      --*pending;
      if (done) done();
      token.reset();
    });
  });
}

}  // namespace store
