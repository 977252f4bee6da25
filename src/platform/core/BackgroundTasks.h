#pragma once
// Background tasks: work that asks to go on after the application moves to
// the background. Each begun task gets an identifier; once the application
// has been in the background for `kBackgroundTime` seconds of the run loop's
// clock (the phone's ten minutes), the expiration handler of every task still open runs on that loop.
// Begin and end from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace plat {

class RunLoop;
class Timer;

using BackgroundTaskIdentifier = std::uint64_t;
inline constexpr BackgroundTaskIdentifier kInvalidBackgroundTask = 0;

class BackgroundTasks {
 public:
  static constexpr double kBackgroundTime = 600;

  // Timers go to `loop`, or to the main loop of the moment when null.
  explicit BackgroundTasks(RunLoop* loop = nullptr);
  ~BackgroundTasks();

  BackgroundTaskIdentifier begin(std::function<void()> expirationHandler);
  // Ending an unknown or ended identifier does nothing.
  void end(BackgroundTaskIdentifier id);
  size_t openCount() const;

  // From the application, on the loop's thread.
  void didEnterBackground();
  void willEnterForeground();
  // Seconds left before expiry; a very large number in the foreground.
  double timeRemaining() const;

 private:
  void expire();
  RunLoop& loop() const;
  RunLoop* loop_;
  mutable std::mutex mutex_;
  std::map<BackgroundTaskIdentifier, std::function<void()>> tasks_;
  BackgroundTaskIdentifier next_ = 1;
  std::shared_ptr<Timer> timer_;
  double backgroundSince_ = -1;
};

}  // namespace plat
