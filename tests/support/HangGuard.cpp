/*
 * Watches a scope from a second thread. The thread waits up to `seconds` for finished_, which the
 * destructor sets under the mutex before it wakes and joins the thread.
 */
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace vxtest {

HangGuard::HangGuard(double seconds, std::string what) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("(no test)");
  watcher_ = std::thread([this, seconds, name = std::move(name), what = std::move(what)] {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before waiting, so a destructor that ran first still counts, and
    // spurious wakes are ignored.
    if (done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished_; })) return;
    // The hung thread cannot be stopped from here; the process ends instead.
    std::fprintf(stderr, "%s: %s (still waiting after %.0f s)\n", name.c_str(), what.c_str(), seconds);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  });
}

HangGuard::~HangGuard() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  done_.notify_one();
  watcher_.join();
}

}  // namespace vxtest
