// The store's unpack queue: work off the main loop, `done` back on it, and
// each job counted as pending work until then (what a script's "settle"
// waits for).

#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/PendingWork.h"
#include "store/catalog/VXUnpackQueue.h"
#include "support/TestEnvironment.h"

namespace unpackqueuetest {

using UnpackQueueTest = vxtest::VexloTest;

TEST_F(UnpackQueueTest, AJobIsPendingWorkUntilItsDonePartHasRun) {
  const int before = plat::PendingWork::shared().count();
  store::VXUnpackQueue queue(loop());
  std::atomic<bool> worked{false};
  bool done = false;
  queue.run([&] { worked = true; }, [&] {
    EXPECT_TRUE(worked);
    done = true;
  });
  EXPECT_EQ(plat::PendingWork::shared().count(), before + 1);
  ASSERT_TRUE(loop().runUntil([&] { return done; }, 10));
  EXPECT_EQ(queue.pending(), 0);
  EXPECT_EQ(plat::PendingWork::shared().count(), before);
}

#ifndef NDEBUG
TEST_F(UnpackQueueTest, JobsAreSubmittedOnlyOnTheThreadThatDrivesItsLoop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  store::VXUnpackQueue queue(loop());
  EXPECT_DEATH(vxtest::runOnAnotherThread([&] { queue.run([] {}, [] {}); }),
               "VXUnpackQueue::run used off the thread that drives its loop");
  bool done = false;
  queue.run([] {}, [&] { done = true; });
  EXPECT_TRUE(loop().runUntil([&] { return done; }, 10));
}
#endif

}  // namespace unpackqueuetest
