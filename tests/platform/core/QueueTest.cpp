/*
 * Checks the queue types. SerialQueue runs blocks in order on a thread of its own and runs a
 * submission from itself inline, and GlobalQueue runs blocks side by side. Semaphore gets its
 * timed and non-blocking waits checked. OperationQueue gets its concurrency limit, cancellation,
 * dependencies and its count and change observers checked. HeldOperation stands in for long work:
 * it counts itself running when started and finishes only when the test calls release.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/GlobalQueue.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Semaphore.h"
#include "platform/core/SerialQueue.h"

namespace {

TEST(SerialQueue, RunsInOrderOnOneThreadAndNestedSubmissionsRunInline) {
  plat::SerialQueue q("test.serial");
  std::vector<int> order;
  std::thread::id tid;
  // The 100 asyncs are queued before the sync, so the sync's block runs after all of them and
  // finds 0 to 99 already in order.
  for (int i = 0; i < 100; ++i) q.async([&, i] { order.push_back(i); });
  q.sync([&] {
    tid = std::this_thread::get_id();
    EXPECT_TRUE(q.isCurrent());
    // A sync from the queue itself must not deadlock, and an async from it
    // runs at once, before the outer block goes on.
    q.sync([&] { order.push_back(100); });
    q.async([&] { order.push_back(101); });
    // 102 lands after 101 only because the nested async ran inline; had it been queued, 101 would
    // come after the sync and the order check would fail.
    order.push_back(102);
  });
  EXPECT_FALSE(q.isCurrent());
  // The sync block ran on the queue's own thread, not the caller's.
  EXPECT_NE(tid, std::this_thread::get_id());
  ASSERT_EQ(order.size(), 103u);
  for (int i = 0; i < 103; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

// Only a submission from the queue itself runs inline: one from another
// thread or from another queue runs on the target queue's thread.
TEST(SerialQueue, SubmissionsFromElsewhereRunOnTheTargetQueue) {
  plat::SerialQueue target("test.target");
  plat::SerialQueue other("test.other");
  std::atomic<int> onTarget{0}, onOther{0};
  auto probe = [&] {
    onTarget += target.isCurrent();
    onOther += other.isCurrent();
  };
  target.async(probe);  // from the test's thread
  other.sync([&] {
    target.sync(probe);
    target.async(probe);
  });
  other.async([&] { target.async(probe); });
  // other is drained first because its last block queues a probe onto target; draining target
  // first could miss that probe.
  other.drain();
  target.drain();
  // Four probes reach target: one from this thread, two from inside other's block and one queued
  // through other, and none ran while other was current.
  EXPECT_EQ(onTarget.load(), 4);
  EXPECT_EQ(onOther.load(), 0);
}

TEST(SerialQueue, SyncPassesExceptionsBack) {
  plat::SerialQueue q("test.throw");
  // The exception crosses back to the caller, and the next sync shows the queue still runs
  // afterwards.
  EXPECT_THROW(q.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
  int after = 0;
  q.sync([&] { after = 1; });
  EXPECT_EQ(after, 1);
}

TEST(GlobalQueue, RunsBlocksConcurrently) {
  // Shared with the blocks, which may still be returning from `wait` when
  // the test ends.
  struct State {
    plat::Semaphore bothIn{0}, release{0}, done{0};
    std::atomic<int> in{0};
  };
  auto s = std::make_shared<State>();
  for (int i = 0; i < 2; ++i)
    plat::GlobalQueue::get(plat::QueuePriority::High).async([s] {
      // bothIn is signalled only when both blocks are inside at once, which a queue running them
      // one at a time could never reach.
      if (++s->in == 2) s->bothIn.signal();
      s->release.wait();
      s->done.signal();
    });
  // Five-second timeouts turn a hang into a failure.
  EXPECT_TRUE(s->bothIn.wait(5.0));
  s->release.signal();
  s->release.signal();
  EXPECT_TRUE(s->done.wait(5.0));
  EXPECT_TRUE(s->done.wait(5.0));
}

TEST(Semaphore, TryWaitNeverBlocks) {
  plat::Semaphore s(1);
  EXPECT_TRUE(s.tryWait());
  EXPECT_FALSE(s.tryWait());
  EXPECT_FALSE(s.wait(0.01));
  s.signal();
  EXPECT_TRUE(s.tryWait());
}

// An operation that finishes only when the test lets it.
class HeldOperation : public plat::Operation {
 public:
  explicit HeldOperation(std::atomic<int>& running, std::atomic<int>& peak) : running_(running), peak_(peak) {}
  // Returning true means main returning does not finish the operation; finish is called from
  // release instead.
  bool isAsynchronous() const override { return true; }
  void release() {
    --running_;
    finish();
  }

 protected:
  void main() override {
    int now = ++running_;
    int p = peak_.load();
    // Raises peak to now unless another thread stored more; compare_exchange_weak reloads p on
    // failure, so the loop ends once peak is at least now.
    while (now > p && !peak_.compare_exchange_weak(p, now)) {
    }
  }

 private:
  std::atomic<int>& running_;
  std::atomic<int>& peak_;
};

TEST(OperationQueue, RespectsMaxConcurrencyAndReportsTheCount) {
  plat::OperationQueue q;
  q.setMaxConcurrentOperationCount(4);
  std::atomic<int> running{0}, peak{0};
  std::mutex m;
  std::vector<size_t> counts;
  q.setOperationCountObserver([&](size_t n) {
    std::lock_guard<std::mutex> l(m);
    counts.push_back(n);
  });
  std::vector<std::shared_ptr<HeldOperation>> ops;
  for (int i = 0; i < 10; ++i) {
    ops.push_back(std::make_shared<HeldOperation>(running, peak));
    q.addOperation(ops.back());
  }
  auto waitFor = [](auto pred) {
    for (int i = 0; i < 500 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return pred();
  };
  // With a limit of 4 and 10 held operations, running stops at 4 while all 10 still count.
  ASSERT_TRUE(waitFor([&] { return running.load() == 4; }));
  EXPECT_EQ(q.operationCount(), 10u);
  for (auto& op : ops) {
    // Each is released only once it executes, so running stays true and the next waiting operation
    // can start.
    ASSERT_TRUE(waitFor([&] { return op->isExecuting(); }));
    op->release();
  }
  q.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(peak.load(), 4);
  EXPECT_EQ(q.operationCount(), 0u);
  std::lock_guard<std::mutex> l(m);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), 0u);
  // The largest count seen is 10, after the last add, and the last one is 0.
  EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 10u);
}

TEST(OperationQueue, CancelledOperationsFinishWithoutRunningAndCompletionRunsOnce) {
  plat::OperationQueue q;
  // Suspending first lets op be cancelled before anything can start.
  q.setSuspended(true);
  std::atomic<int> ran{0}, completed{0};
  auto op = std::make_shared<plat::BlockOperation>([&] { ++ran; });
  op->setCompletionBlock([&] { ++completed; });
  auto other = std::make_shared<plat::BlockOperation>([&] { ++ran; });
  other->setCompletionBlock([&] { ++completed; });
  q.addOperation(op);
  q.addOperation(other);
  op->cancel();
  q.setSuspended(false);
  q.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(ran.load(), 1);
  // The cancelled operation still finishes and runs its completion block, so completed is 2 while
  // ran is 1.
  EXPECT_EQ(completed.load(), 2);
  EXPECT_TRUE(op->isFinished());
  EXPECT_TRUE(op->isCancelled());
}

TEST(OperationQueue, DependenciesOrderWork) {
  plat::OperationQueue q;
  std::vector<int> order;
  std::mutex m;
  auto first = std::make_shared<plat::BlockOperation>([&] {
    // first sleeps and is added last, so only the dependency keeps second from going first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> l(m);
    order.push_back(1);
  });
  auto second = std::make_shared<plat::BlockOperation>([&] {
    std::lock_guard<std::mutex> l(m);
    order.push_back(2);
  });
  second->addDependency(first);
  q.addOperation(second);
  q.addOperation(first);
  q.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(OperationQueue, OperationObserverSeesEachAddAndFinishInOrder) {
  plat::OperationQueue q;
  q.setMaxConcurrentOperationCount(4);
  using Change = plat::OperationQueue::Change;
  struct Seen {
    Change change;
    plat::Operation* op;
    size_t count;
  };
  std::mutex m;
  std::vector<Seen> seen;
  q.setOperationObserver([&](Change c, const std::shared_ptr<plat::Operation>& op, size_t count) {
    std::lock_guard<std::mutex> l(m);
    seen.push_back({c, op.get(), count});
  });
  std::vector<std::shared_ptr<plat::Operation>> ops;
  for (int i = 0; i < 40; ++i) {
    ops.push_back(std::make_shared<plat::BlockOperation>([] {}));
    // Every fifth operation, 8 of the 40, is cancelled before being added, yet each still reports
    // Added and Finished.
    if (i % 5 == 0) ops.back()->cancel();
    q.addOperation(ops.back());
  }
  q.waitUntilAllOperationsAreFinished();
  q.setOperationObserver(nullptr);
  std::lock_guard<std::mutex> l(m);
  // 80 is one Added and one Finished for each of the 40 operations.
  ASSERT_EQ(seen.size(), 80u);
  // The counts tell the story in order: each one is the previous plus one
  // for an add, minus one for a finish, and no operation finishes before it
  // was added.
  size_t tally = 0;
  std::map<plat::Operation*, int> state;
  for (const Seen& s : seen) {
    if (s.change == Change::Added) {
      // state counts events per operation: 0 before its add, 1 before its finish.
      EXPECT_EQ(state[s.op]++, 0);
      ++tally;
    } else {
      EXPECT_EQ(state[s.op]++, 1);
      --tally;
    }
    EXPECT_EQ(s.count, tally);
  }
  EXPECT_EQ(tally, 0u);
}

}  // namespace
