/*
 * Tests RunLoop against a VirtualClock, so timers fire only as advance() or clock->advance() moves
 * simulated time, and a repeat gives the same result each time. Each fixture test gets a fresh
 * loop on its own clock, plus a log that callbacks append to, so the tests can compare the order
 * of events. The tests cover the order within one runOnce pass, timers firing at their own due
 * time during advance, repeating timers and cancelled delayed calls. They also cover posts and
 * wakes from other threads, the process-wide main loop, and debug-only checks on which thread may
 * touch a timer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>
#include <thread>

#include "platform/core/RunLoop.h"
#include "support/TestEnvironment.h"

using plat::RunLoop;
using plat::Timer;

namespace {

// The loop takes the shared clock, so clock->now() inside a callback reads the same simulated time
// the loop fires by.
struct Loop : ::testing::Test {
  std::shared_ptr<plat::VirtualClock> clock = std::make_shared<plat::VirtualClock>();
  RunLoop loop{clock};
  std::vector<std::string> log;
};

// The timer is due at once, yet "c", posted from inside "a" during the pass, still runs before it:
// one runOnce drains the task queue, including tasks added while draining, before it fires timers.
TEST_F(Loop, PostedTasksRunInOrderBeforeTimersOfTheSamePass) {
  loop.scheduleTimer(0, false, [&](Timer&) { log.push_back("timer"); });
  loop.post([&] {
    log.push_back("a");
    loop.post([&] { log.push_back("c"); });
  });
  loop.post([&] { log.push_back("b"); });
  loop.runOnce();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "timer"}));
}

// advance(2.0) fires each due timer with the clock set to that timer's due time. The nested timer,
// scheduled at 0.5 for 0.5 later, is due at 1.0 and fires between the others. The 2.5 timer waits
// for the next advance, which brings the total to 2.5.
TEST_F(Loop, AdvanceFiresTimersInTimeOrderAtTheirOwnTime) {
  std::vector<double> at;
  double t0 = clock->now();
  loop.scheduleTimer(1.5, false, [&](Timer&) { log.push_back("1.5"); at.push_back(clock->now() - t0); });
  loop.scheduleTimer(0.5, false, [&](Timer&) {
    log.push_back("0.5");
    at.push_back(clock->now() - t0);
    // Scheduled from inside a timer: due at 1.0, within the same advance.
    loop.scheduleTimer(0.5, false, [&](Timer&) { log.push_back("1.0"); at.push_back(clock->now() - t0); });
  });
  loop.scheduleTimer(2.5, false, [&](Timer&) { log.push_back("2.5"); });
  loop.advance(2.0);
  EXPECT_EQ(log, (std::vector<std::string>{"0.5", "1.0", "1.5"}));
  EXPECT_EQ(at, (std::vector<double>{0.5, 1.0, 1.5}));
  EXPECT_DOUBLE_EQ(clock->now() - t0, 2.0);
  loop.advance(0.5);
  EXPECT_EQ(log.back(), "2.5");
}

// The 1.0 s repeat fires at 1, 2 and 3, then invalidates itself, so the remaining seven seconds
// add nothing.
TEST_F(Loop, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
  int fires = 0;
  auto t = loop.scheduleTimer(1.0, true, [&](Timer& self) {
    if (++fires == 3) self.invalidate();
  });
  loop.advance(10.0);
  EXPECT_EQ(fires, 3);
  EXPECT_FALSE(t->isValid());

  int other = 0;
  // Over advance(1.0) this fires at 0.25, 0.5, 0.75 and 1.0, four times: a timer due exactly at
  // the end of an advance still fires.
  auto t2 = loop.scheduleTimer(0.25, true, [&](Timer&) { ++other; });
  loop.advance(1.0);
  EXPECT_EQ(other, 4);
  t2->invalidate();
  loop.advance(1.0);
  EXPECT_EQ(other, 4);
}

TEST_F(Loop, DelayedCallsCanBeCancelledAndSkipDestroyedTargets) {
  struct Target {
    int hits = 0;
  };
  auto alive = std::make_shared<Target>();
  auto doomed = std::make_shared<Target>();
  std::weak_ptr<Target> doomedWeak = doomed;
  auto keep = std::make_shared<Target>();

  loop.performAfter<Target>(1.0, alive, [](Target& t) { ++t.hits; });
  loop.performAfter<Target>(1.0, doomedWeak, [&](Target&) { ADD_FAILURE() << "destroyed target was called"; });
  auto cancelled = loop.performAfter<Target>(1.0, keep, [](Target& t) { ++t.hits; });
  loop.performAfter<Target>(1.0, keep, [](Target& t) { t.hits += 10; });
  int keyed = 0;
  loop.performAfter(1.0, &keyed, [&] { ++keyed; });
  loop.performAfter(2.0, &keyed, [&] { ++keyed; });

  // All six calls count, including the doomed one before its target goes.
  EXPECT_EQ(loop.pendingTimerCount(), 6u);
  doomed.reset();
  cancelled.cancel();
  EXPECT_FALSE(cancelled.isPending());
  // The count drops from 6 to 5 for the cancelled call alone; the doomed call still counts until
  // its due time, when it is skipped.
  EXPECT_EQ(loop.pendingTimerCount(), 5u);  // a cancelled call is no longer pending
  loop.advance(1.0);
  // After the 1.0 s calls have run, only the 2.0 s keyed call is left, and cancelling by key
  // removes it.
  loop.cancelPerforms(&keyed);
  EXPECT_EQ(loop.pendingTimerCount(), 0u);
  loop.advance(5.0);
  EXPECT_EQ(alive->hits, 1);
  // keep gets 10 and not 11, because the first of its two calls was cancelled.
  EXPECT_EQ(keep->hits, 10);
  EXPECT_EQ(keyed, 1);
}

TEST_F(Loop, RunUntilSeesPostsFromOtherThreads) {
  std::atomic<bool> done{false};
  std::thread worker([&] { loop.post([&] { done = true; }); });
  // runUntil returns true once the predicate holds, here after the worker's post has run. With a
  // predicate that never holds, it returns false at the time limit.
  EXPECT_TRUE(loop.runUntil([&] { return done.load(); }, 5.0));
  worker.join();
  EXPECT_FALSE(loop.runUntil([] { return false; }, 0.05));
}

// A host that sleeps outside run() (a window's event wait) is woken for
// work posted from any thread, a timer scheduled or a stop, and learns how
// long it may sleep until the next timer.
TEST_F(Loop, AWakeHandlerHearsOfNewWorkAndTheNextTimerIsKnown) {
  std::atomic<int> wakes{0};
  // With no timer scheduled, the time until the next one is infinite, so a host may sleep with no
  // limit.
  EXPECT_TRUE(std::isinf(loop.secondsUntilNextTimer()));
  loop.setWakeHandler([&] { ++wakes; });
  std::thread poster([&] { loop.post([&] { log.push_back("posted"); }); });
  poster.join();
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_TRUE(loop.hasPendingTasks());
  auto timer = loop.scheduleTimer(0.25, false, [&](Timer&) { log.push_back("timer"); });
  EXPECT_EQ(wakes.load(), 2);
  EXPECT_DOUBLE_EQ(loop.secondsUntilNextTimer(), 0.25);
  clock->advance(0.5);
  // The clock is 0.5 s past a timer due at 0.25; the answer is 0, not negative.
  EXPECT_DOUBLE_EQ(loop.secondsUntilNextTimer(), 0);  // due: no sleep
  loop.runOnce();
  EXPECT_FALSE(loop.hasPendingTasks());
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "timer"}));
  loop.stop();
  // The wakes so far are one for the cross-thread post, one for scheduleTimer and one for stop().
  // Once the handler is cleared, a post calls nothing.
  EXPECT_EQ(wakes.load(), 3);
  loop.setWakeHandler(nullptr);
  loop.post([] {});
  EXPECT_EQ(wakes.load(), 3);
}

TEST(RunLoopReal, RunSleepsUntilTimersAndStops) {
  // A default-constructed loop runs on real time. run() returns only because the third fire of the
  // 10 ms repeat calls stop().
  RunLoop loop;
  int fires = 0;
  loop.scheduleTimer(0.01, true, [&](Timer& t) {
    if (++fires == 3) {
      t.invalidate();
      loop.stop();
    }
  });
  loop.run();
  EXPECT_EQ(fires, 3);
}

TEST(RunLoopMain, TestEnvironmentInstallsAVirtualMainLoop) {
  vxtest::TestEnvironment env;
  // The environment installs its own loop as RunLoop::main(), and that loop's clock is virtual.
  EXPECT_EQ(&RunLoop::main(), &env.loop());
  EXPECT_TRUE(RunLoop::main().clock().isVirtual());
}

// The main loop belongs to the thread the process started on (the one the
// tests run on), even when another thread is the first to ask for it.
TEST(RunLoopMain, BelongsToTheStartingThreadWhoeverAsksFirst) {
  // setMain returns the loop it replaces, which is put back at the end so later tests see the same
  // main loop.
  auto kept = RunLoop::setMain(nullptr);
  // Here RunLoop::main() is first asked for on another thread, since the test cleared it above.
  vxtest::runOnAnotherThread([] { RunLoop::main().post([] {}); });
  EXPECT_TRUE(RunLoop::main().isCurrentThread());
  RunLoop::setMain(kept);
}

#ifndef NDEBUG
// A timer belongs to the thread that drives its loop; that owner moves with
// the loop when another thread starts driving it.
TEST_F(Loop, ATimerIsInvalidatedAndFiredOnlyOnTheThreadThatDrivesItsLoop) {
  // The threadsafe style runs each death check in a fresh process, which matters here because the
  // checks start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto timer = loop.scheduleTimer(1, true, [&](Timer&) { log.push_back("fired"); });
  EXPECT_DEATH(vxtest::runOnAnotherThread([&] { timer->invalidate(); }),
               "Timer::invalidate used off the thread that drives its loop");
  EXPECT_DEATH(vxtest::runOnAnotherThread([&] { timer->fire(); }), "Timer::fire used off the thread that drives its loop");
  timer->fire();
  EXPECT_EQ(log, std::vector<std::string>{"fired"});

  // Driving the loop from another thread moves the timer's owner there. The test thread's
  // invalidate then dies, until advance(0) on the test thread takes ownership back.
  vxtest::runOnAnotherThread([&] { loop.advance(0); });
  EXPECT_FALSE(loop.isCurrentThread());
  EXPECT_DEATH(timer->invalidate(), "Timer::invalidate used off the thread that drives its loop");
  loop.advance(0);
  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
}
#endif

}  // namespace
