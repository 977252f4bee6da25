#pragma once
// Ends the process with a message naming the running test and what it
// waited for when the scope has not finished within `seconds`. For a test
// whose fault shows as a hang: without it the failure is CTest's time-out
// minutes later, saying nothing. The bound guards against a hang and is no
// speed goal: keep it well above what a loaded machine needs. The watching
// thread waits on a condition variable; the destructor wakes and joins it.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vxtest {

class HangGuard {
 public:
  HangGuard(double seconds, std::string what);
  ~HangGuard();
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread watcher_;
};

}  // namespace vxtest
