/*
 * Tests a background task registry on a virtual clock driven through a run loop. Tasks are begun
 * with expiry handlers, which run only once the process has spent 600 seconds in the background.
 * Time spent in the foreground is not counted. The file also checks that the shared network
 * activity counter stays exact under concurrent begins, and that ending more work than was begun
 * aborts.
 */
#include "platform/core/BackgroundTasks.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/NetworkActivity.h"
#include "platform/core/RunLoop.h"

namespace {

// The virtual clock lets loop.advance move time without sleeping, and the task registry schedules
// its expiry on that loop.
struct BackgroundTasksTest : ::testing::Test {
  std::shared_ptr<plat::VirtualClock> clock = std::make_shared<plat::VirtualClock>();
  plat::RunLoop loop{clock};
  plat::BackgroundTasks tasks{&loop};
};

TEST_F(BackgroundTasksTest, OpenTasksExpireAfterTheBackgroundTime) {
  std::vector<int> expired;
  auto a = tasks.begin([&] { expired.push_back(1); });
  plat::BackgroundTaskIdentifier b = 0;
  b = tasks.begin([&] {
    expired.push_back(2);
    tasks.end(b);  // a handler may end its own task
  });
  auto c = tasks.begin([&] { expired.push_back(3); });
  EXPECT_NE(a, plat::kInvalidBackgroundTask);
  EXPECT_NE(a, b);
  tasks.end(c);
  // Ending a task twice, or ending the invalid identifier, is ignored.
  tasks.end(c);
  tasks.end(plat::kInvalidBackgroundTask);
  EXPECT_GT(tasks.timeRemaining(), 1e9);
  loop.advance(1000);  // in the foreground nothing expires
  EXPECT_TRUE(expired.empty());

  tasks.didEnterBackground();
  // After 599 seconds in the background, 600 − 599 = 1 second remains.
  loop.advance(599);
  EXPECT_DOUBLE_EQ(tasks.timeRemaining(), 1);
  EXPECT_TRUE(expired.empty());
  loop.advance(1);
  // Handlers run in the order their tasks began, and c was ended, so its handler never runs. The
  // one open task is a, since b ended itself inside its handler.
  EXPECT_EQ(expired, (std::vector<int>{1, 2}));
  EXPECT_EQ(tasks.openCount(), 1u);
  EXPECT_EQ(tasks.timeRemaining(), 0);
}

TEST_F(BackgroundTasksTest, ReturningToTheForegroundStopsTheClock) {
  int expired = 0;
  std::thread([&] { tasks.begin([&] { ++expired; }); }).join();  // any thread may begin
  tasks.didEnterBackground();
  loop.advance(300);
  tasks.willEnterForeground();
  // Time spent in the foreground does not count toward expiry.
  loop.advance(600);
  EXPECT_EQ(expired, 0);
  tasks.didEnterBackground();
  loop.advance(600);
  EXPECT_EQ(expired, 1);
}

TEST(NetworkActivity, CountsWorkFromAnyThread) {
  auto& activity = plat::NetworkActivity::shared();
  int before = activity.count();
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] {
    for (int k = 0; k < 1000; ++k) activity.begin();
  });
  for (auto& t : threads) t.join();
  // Four threads of 1000 begins each add exactly 4000.
  EXPECT_EQ(activity.count(), before + 4000);
  EXPECT_TRUE(activity.isIndicatorVisible());
  for (int k = 0; k < 4000; ++k) activity.end();
  EXPECT_EQ(activity.count(), before);
}

// A local instance keeps the shared counter untouched while an unmatched end aborts with its
// message.
TEST(NetworkActivityDeathTest, EndingMoreThanBegunAborts) {
  EXPECT_DEATH(
      {
        plat::NetworkActivity local;
        local.end();
      },
      "NetworkActivity::end: no work was begun");
}

}  // namespace
