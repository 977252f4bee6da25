/*
 * Tests that a hook added to ThreadStartHooks runs on the thread that adds it, and on threads
 * started later through ThreadStartHooks::start. It also runs on SerialQueue, OperationQueue and
 * GlobalQueue worker threads that already exist, before the next block they run. Each check reads
 * only the set of thread ids its own hook recorded, guarded by the set's mutex.
 */
#include "platform/core/ThreadStartHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/core/GlobalQueue.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/SerialQueue.h"

namespace {

// Records the threads a hook ran on; hooks stay registered for the life of
// the process, so each test adds its own and looks only at its own record.
struct Seen {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  bool has(std::thread::id id) {
    std::lock_guard<std::mutex> lock(mutex);
    return threads.count(id) != 0;
  }
};

// The hook captures the shared_ptr, so the record outlives the test for as long as the hook stays
// registered.
std::shared_ptr<Seen> addRecordingHook() {
  auto seen = std::make_shared<Seen>();
  plat::ThreadStartHooks::add([seen] {
    std::lock_guard<std::mutex> lock(seen->mutex);
    seen->threads.insert(std::this_thread::get_id());
  });
  return seen;
}

TEST(ThreadStartHooks, RunOnTheAddingThreadAndOnThreadsStartedLater) {
  auto seen = addRecordingHook();
  // The hook has already run on the adding thread by the time add returns.
  EXPECT_TRUE(seen->has(std::this_thread::get_id()));
  std::thread::id started;
  // start returns a std::thread; join makes sure the hook and the body have both run before
  // started is read.
  plat::ThreadStartHooks::start([&] { started = std::this_thread::get_id(); }).join();
  EXPECT_TRUE(seen->has(started));
}

TEST(ThreadStartHooks, ReachQueueThreadsThatAlreadyRunBeforeTheirNextBlock) {
  plat::SerialQueue serial("hooks");
  plat::OperationQueue operations("hooks");
  std::thread::id serialThread, operationThread, globalThread;
  serial.sync([&] { serialThread = std::this_thread::get_id(); });
  auto seen = addRecordingHook();  // after the serial queue's thread started
  bool serialRan = false, operationRan = false, globalRan = false;
  // The serial queue's thread started before the hook was added, so the hook must reach it before
  // this block runs.
  serial.sync([&] { serialRan = seen->has(std::this_thread::get_id()); });
  operations.addOperation([&] {
    operationThread = std::this_thread::get_id();
    operationRan = seen->has(operationThread);
  });
  operations.waitUntilAllOperationsAreFinished();
  // The global queue's thread may be one that was already running; the hook must still have run on
  // it before this block.
  plat::GlobalQueue::get(plat::QueuePriority::Default).sync([&] {
    globalThread = std::this_thread::get_id();
    globalRan = seen->has(globalThread);
  });
  EXPECT_TRUE(serialRan);
  EXPECT_TRUE(operationRan);
  EXPECT_TRUE(globalRan);
}

}  // namespace
