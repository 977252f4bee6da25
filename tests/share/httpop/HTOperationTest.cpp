// The concurrent operation base: its states, finishing once, and the
// background time it holds while it runs.

#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/OperationQueue.h"
#include "platform/ui/Application.h"
#include "share/httpop/HTOperation.h"
#include "support/TestEnvironment.h"

namespace {

// Counts calls to run and willFinish. run returns without finishing, so the operation stays
// executing until finish() is called.
class CountingOperation : public httpop::HTOperation {
 public:
  std::atomic<int> runs{0}, willFinishes{0};

 protected:
  void run() override { ++runs; }
  void willFinish() override {
    ++willFinishes;
    // Calls the base so that its finishing work still happens.
    HTOperation::willFinish();
  }
};

class HTOperationTest : public vxtest::VexloTest {
 protected:
  // Installs a fresh shared Application for each test and restores the previous one afterwards, so
  // background tasks are taken from a new application.
  void SetUp() override { previousApp_ = plat::Application::setShared(std::make_shared<plat::Application>()); }
  void TearDown() override { plat::Application::setShared(previousApp_); }
  std::shared_ptr<plat::Application> previousApp_;
};

TEST_F(HTOperationTest, RunsUntilFinishedAndFinishesOnce) {
  auto op = std::make_shared<CountingOperation>();
  int completions = 0;
  op->setCompletionBlock([&] { ++completions; });
  EXPECT_TRUE(op->isAsynchronous());
  op->start();
  EXPECT_EQ(op->runs.load(), 1);
  EXPECT_TRUE(op->isExecuting());
  EXPECT_FALSE(op->isFinished());
  // A second finish, and a cancel after finishing, have no effect: one willFinish and one
  // completion.
  op->finish();
  op->finish();
  op->cancel();
  EXPECT_TRUE(op->isFinished());
  EXPECT_FALSE(op->isExecuting());
  EXPECT_EQ(op->willFinishes.load(), 1);
  EXPECT_EQ(completions, 1);
}

TEST_F(HTOperationTest, CancelledBeforeStartFinishesWithoutRunning) {
  auto op = std::make_shared<CountingOperation>();
  // Cancelling before start finishes the operation at once with one willFinish; start afterwards
  // does not run it.
  op->cancel();
  EXPECT_TRUE(op->isFinished());
  EXPECT_FALSE(op->isExecuting());
  op->start();
  EXPECT_EQ(op->runs.load(), 0);
  EXPECT_EQ(op->willFinishes.load(), 1);

  // Cancelled while it waits in a queue: the queue still sees it leave.
  plat::OperationQueue queue;
  // Suspended so that the operation is still waiting when it is cancelled.
  queue.setSuspended(true);
  auto waiting = std::make_shared<CountingOperation>();
  queue.addOperation(waiting);
  waiting->cancel();
  queue.setSuspended(false);
  queue.waitUntilAllOperationsAreFinished();
  // The queue drops the operation even though run never happens.
  EXPECT_EQ(queue.operationCount(), 0u);
  EXPECT_EQ(waiting->runs.load(), 0);
}

TEST_F(HTOperationTest, HoldsBackgroundTimeFromStartToFinishWhenAsked) {
  auto op = std::make_shared<CountingOperation>();
  op->setContinuesInAppBackground(true);
  op->start();
  // The background task is begun on the main loop, so one turn is needed before its ID is set.
  loop().runOnce();
  EXPECT_NE(op->backgroundTaskID(), plat::kInvalidBackgroundTask);
  op->finish();
  // finish ends the task and resets the ID.
  EXPECT_EQ(op->backgroundTaskID(), plat::kInvalidBackgroundTask);

  auto plain = std::make_shared<CountingOperation>();
  plain->start();
  loop().runOnce();
  // Without setContinuesInAppBackground, no task is begun.
  EXPECT_EQ(plain->backgroundTaskID(), plat::kInvalidBackgroundTask);
  plain->finish();

  // Finished before the main loop got to the request: no task is begun.
  auto quick = std::make_shared<CountingOperation>();
  quick->setContinuesInAppBackground(true);
  quick->start();
  quick->finish();
  loop().runOnce();
  EXPECT_EQ(quick->backgroundTaskID(), plat::kInvalidBackgroundTask);
}

}  // namespace
