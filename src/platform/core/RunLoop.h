#pragma once
// The main run loop: posted tasks in order, timers, and delayed calls, all
// measured on an injectable clock. Any thread may post; tasks and timers run
// on the thread that drives the loop (`run`, `runOnce`, `runUntil`,
// `advance`).
//
// With a `VirtualClock` the loop never sleeps for timers: a test calls
// `advance(2.0)` and every timer due within those two seconds fires in order,
// with the clock set to each timer's fire time while it runs.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/ThreadOwner.h"

namespace plat {

class RunLoop;

// A one-shot or repeating timer scheduled on a run loop. Invalidate it to
// stop it; a timer that has fired for the last time is invalid. Invalidate
// and fire it on the thread that drives its loop (checked in debug builds).
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void(Timer&)>;
  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }
  bool isValid() const;
  void invalidate();
  // Fire time on the loop's clock.
  double fireTime() const;
  // Fires now, out of schedule; a one-shot timer is then invalid.
  void fire();

 private:
  friend class RunLoop;
  Timer(std::shared_ptr<std::mutex> mutex, std::shared_ptr<const ThreadOwner> owner, double interval, bool repeats,
        Callback cb)
      : mutex_(std::move(mutex)), owner_(std::move(owner)), interval_(interval), repeats_(repeats),
        callback_(std::move(cb)) {}
  // The owning loop's lock and thread; shared so a timer handle may outlive
  // its loop.
  std::shared_ptr<std::mutex> mutex_;
  std::shared_ptr<const ThreadOwner> owner_;
  double interval_;
  bool repeats_;
  Callback callback_;
  double fireTime_ = 0;
  uint64_t generation_ = 0;
  bool valid_ = true;
};

// A handle on a delayed call; cancelling it (or destroying its target) keeps
// the call from running.
class DelayedCall {
 public:
  DelayedCall() = default;
  void cancel();
  bool isPending() const;

 private:
  friend class RunLoop;
  std::shared_ptr<Timer> timer_;
};

class RunLoop {
 public:
  using Task = std::function<void()>;

  explicit RunLoop(std::shared_ptr<Clock> clock = nullptr);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The process's main loop. Tests may replace it (with a virtual clock).
  static RunLoop& main();
  // The same, held: a thread that keeps it to post to later cannot be left
  // with a loop a test has replaced and ended meanwhile.
  static std::shared_ptr<RunLoop> sharedMain();
  static std::shared_ptr<RunLoop> setMain(std::shared_ptr<RunLoop> loop);

  Clock& clock() const { return *clock_; }
  std::shared_ptr<Clock> sharedClock() const { return clock_; }
  double now() const { return clock_->now(); }

  // True on the thread that drives the loop.
  bool isCurrentThread() const;

  // Thread-safe. Tasks run in posting order, before timers that fall due at
  // the same pass.
  void post(Task task);

  // Timers. The first fire is `interval` after now.
  std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, Timer::Callback cb);

  // Runs `fn` after `delay` unless cancelled or the target is gone by then.
  template <typename T>
  DelayedCall performAfter(double delay, const std::weak_ptr<T>& target, std::function<void(T&)> fn) {
    return performAfterImpl(delay, target.lock().get(), [target, fn = std::move(fn)] {
      if (auto t = target.lock()) fn(*t);
    });
  }
  // Same, for a target with no owner handle (the caller cancels on destruction).
  DelayedCall performAfter(double delay, const void* key, Task fn) { return performAfterImpl(delay, key, std::move(fn)); }
  // Cancels every pending delayed call made for `key` (the target object).
  void cancelPerforms(const void* key);

  // Runs ready tasks and due timers once; returns whether anything ran.
  bool runOnce();
  // Runs until `stop()`; sleeps (real clock) until the next timer or post.
  void run();
  void stop();
  // Runs until `pred()` holds or `timeoutSeconds` of real time pass. Due
  // timers fire; on a virtual clock time does not move by itself.
  bool runUntil(const std::function<bool()>& pred, double timeoutSeconds = 10.0);
  // Virtual clock only: moves time on by `seconds`, firing what falls due.
  void advance(double seconds);
  // Virtual clock only: advances in steps until pred holds or `limit` passes.
  bool advanceUntil(const std::function<bool()>& pred, double limit, double step = 0.01);

  // Seconds until the next timer or delayed call falls due (0 when one is
  // due already, infinity when there is none).
  double secondsUntilNextTimer();
  bool hasPendingTasks() const;
  // Called on the posting or scheduling thread whenever work arrives, so a
  // host that sleeps somewhere else than in `run()` (a window's event wait)
  // wakes up for it. Null removes it.
  void setWakeHandler(std::function<void()> handler);

  // Timers and delayed calls still to fire; invalidated or cancelled ones
  // do not count. Walks the whole schedule (tests, diagnostics).
  size_t pendingTimerCount() const;

 private:
  friend class Timer;
  friend class DelayedCall;
  struct Entry {
    double fireTime;
    uint64_t seq;
    uint64_t generation;
    std::shared_ptr<Timer> timer;
    bool operator>(const Entry& o) const { return fireTime != o.fireTime ? fireTime > o.fireTime : seq > o.seq; }
  };
  DelayedCall performAfterImpl(double delay, const void* key, Task fn);
  void enqueueTimer(const std::shared_ptr<Timer>& t);
  bool runTasks();
  // Fires the earliest valid timer due by `upTo`; false when there is none.
  bool runOneDueTimer(double upTo, bool moveVirtualClock);
  double nextFireTime();
  void wake(const std::function<void()>& handler);

  std::shared_ptr<Clock> clock_;
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
  std::condition_variable cv_;
  std::function<void()> wakeHandler_;  // guarded by mutex_
  std::deque<Task> tasks_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> timers_;
  std::vector<std::pair<const void*, std::weak_ptr<Timer>>> keyed_;
  uint64_t seq_ = 0;
  bool stopped_ = false;
  std::shared_ptr<ThreadOwner> owner_ = std::make_shared<ThreadOwner>();
};

}  // namespace plat
