#pragma once
// A counting semaphore with a non-blocking take, as the frame throttles use.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plat {

class Semaphore {
 public:
  explicit Semaphore(long value) : value_(value) {}
  // Takes one unit if available, without waiting.
  bool tryWait() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value_ <= 0) return false;
    --value_;
    return true;
  }
  // Whether a unit is free now (a hint: another thread may take it next).
  bool available() {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_ > 0;
  }
  // Waits up to `seconds` (negative: forever). Returns whether a unit was taken.
  bool wait(double seconds = -1) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [&] { return value_ > 0; };
    if (seconds < 0) cv_.wait(lock, ready);
    else if (!cv_.wait_for(lock, std::chrono::duration<double>(seconds), ready)) return false;
    --value_;
    return true;
  }
  void signal() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++value_;
    }
    cv_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  long value_;
};

}  // namespace plat
