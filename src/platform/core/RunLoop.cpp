/*
 * Posted tasks and timers run on the thread that drives the loop, while any thread may post or
 * schedule. Tasks wait in a FIFO deque and timers in a min-heap ordered by fire time, then by
 * sequence number, all behind one mutex that the loop shares with its timers. Each enqueue bumps a
 * timer's generation, so older entries for it, and entries of invalid timers, are dropped when
 * they reach the top. A pass runs every task, then the due timers one by one with tasks in
 * between; the drivers differ in how they wait and how the clock moves.
 */
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/core/Assert.h"

namespace plat {

namespace {
// Guarded by gMainMutex; created lazily by sharedMain and replaced by setMain.
std::mutex gMainMutex;
std::shared_ptr<RunLoop> gMain;
// The thread the process started on (static initialisation runs there): the
// main loop's, whichever thread first asks for the loop. A worker that posts
// to the main loop before the main thread has touched it must not become
// the owner of every view.
const std::thread::id gStartingThread = std::this_thread::get_id();
}  // namespace

// ---- Timer ---------------------------------------------------------------

bool Timer::isValid() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return valid_;
}

void Timer::invalidate() {
  VX_ASSERT_OWNER(owner_->isCurrent(), "Timer::invalidate used off the thread that drives its loop");
  std::lock_guard<std::mutex> lock(*mutex_);
  valid_ = false;
}

double Timer::fireTime() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return fireTime_;
}

void Timer::fire() {
  VX_ASSERT_OWNER(owner_->isCurrent(), "Timer::fire used off the thread that drives its loop");
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    if (!valid_) return;
    if (!repeats_) valid_ = false;
  }
  // Keeps the timer alive while its callback runs, in case the callback drops the last outside
  // reference to it.
  auto self = shared_from_this();
  if (callback_) callback_(*this);
}

void DelayedCall::cancel() {
  if (timer_) timer_->invalidate();
}

bool DelayedCall::isPending() const { return timer_ && timer_->isValid(); }

// ---- RunLoop -------------------------------------------------------------

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : SystemClock::shared()) {}

RunLoop::~RunLoop() {
  std::lock_guard<std::mutex> lock(*mutex_);
  while (!timers_.empty()) {
    // Timer handles may outlive the loop; marking each scheduled timer invalid makes them report
    // invalid and ignore fire.
    timers_.top().timer->valid_ = false;
    timers_.pop();
  }
}

RunLoop& RunLoop::main() { return *sharedMain(); }

std::shared_ptr<RunLoop> RunLoop::sharedMain() {
  std::lock_guard<std::mutex> lock(gMainMutex);
  if (!gMain) {
    gMain = std::make_shared<RunLoop>();
    if (gStartingThread != std::thread::id()) gMain->owner_ = std::make_shared<ThreadOwner>(gStartingThread);
  }
  return gMain;
}

std::shared_ptr<RunLoop> RunLoop::setMain(std::shared_ptr<RunLoop> loop) {
  std::lock_guard<std::mutex> lock(gMainMutex);
  // Swaps in the new loop and returns the previous one, so a test can put it back.
  std::swap(gMain, loop);
  return loop;
}

bool RunLoop::isCurrentThread() const {
  return owner_->isCurrent();
}

void RunLoop::post(Task task) {
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    tasks_.push_back(std::move(task));
    // The handler is copied under the lock and called after it is released, so a handler that
    // posts does not deadlock on the mutex.
    handler = wakeHandler_;
  }
  wake(handler);
}

// Called after the caller's lock is released, when the loop may already be
// gone (a task posted to a loop that is ending): it touches only the
// condition variable, as a plain notify would, and the caller's copy of the
// wake handler.
void RunLoop::wake(const std::function<void()>& handler) {
  cv_.notify_all();
  if (handler) handler();
}

void RunLoop::setWakeHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(*mutex_);
  wakeHandler_ = std::move(handler);
}

double RunLoop::secondsUntilNextTimer() {
  const double next = nextFireTime();
  return std::isinf(next) ? next : std::max(0.0, next - clock_->now());
}

bool RunLoop::hasPendingTasks() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return !tasks_.empty();
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, Timer::Callback cb) {
  // A repeating timer with no interval would be due again the moment it fired.
  if (repeats && interval <= 0) interval = 0.0001;  // a repeating timer never spins in place
  // Built with new because Timer's constructor is private; the timer shares the loop's mutex and
  // owner.
  std::shared_ptr<Timer> t(new Timer(mutex_, owner_, std::max(0.0, interval), repeats, std::move(cb)));
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    t->fireTime_ = clock_->now() + t->interval_;
    enqueueTimer(t);
    handler = wakeHandler_;
  }
  wake(handler);
  return t;
}

// Caller holds the lock.
void RunLoop::enqueueTimer(const std::shared_ptr<Timer>& t) {
  // seq breaks ties between equal fire times in scheduling order; the bumped generation makes
  // every older entry of this timer stale.
  timers_.push(Entry{t->fireTime_, ++seq_, ++t->generation_, t});
}

DelayedCall RunLoop::performAfterImpl(double delay, const void* key, Task fn) {
  DelayedCall call;
  call.timer_ = scheduleTimer(delay, false, [fn = std::move(fn)](Timer&) { fn(); });
  if (key) {
    std::lock_guard<std::mutex> lock(*mutex_);
    // Pairs whose timer is gone are pruned on each keyed call, so the list does not grow with
    // spent calls.
    keyed_.erase(std::remove_if(keyed_.begin(), keyed_.end(), [](const auto& e) { return e.second.expired(); }),
                 keyed_.end());
    keyed_.emplace_back(key, call.timer_);
  }
  return call;
}

void RunLoop::cancelPerforms(const void* key) {
  std::vector<std::shared_ptr<Timer>> doomed;
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    for (auto it = keyed_.begin(); it != keyed_.end();) {
      if (it->first == key) {
        if (auto t = it->second.lock()) doomed.push_back(t);
        it = keyed_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Invalidated after the lock is released: invalidate takes the same shared mutex, which is not
  // recursive.
  for (auto& t : doomed) t->invalidate();
}

bool RunLoop::runTasks() {
  bool ran = false;
  for (;;) {
    Task task;
    {
      std::lock_guard<std::mutex> lock(*mutex_);
      if (tasks_.empty()) break;
      task = std::move(tasks_.front());
      // Each task is taken out and run without the lock, so it may post more; those run in this
      // same call.
      tasks_.pop_front();
    }
    ran = true;
    if (task) task();
  }
  return ran;
}

bool RunLoop::runOneDueTimer(double upTo, bool moveVirtualClock) {
  std::shared_ptr<Timer> timer;
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    for (;;) {
      if (timers_.empty()) return false;
      const Entry& top = timers_.top();
      if (!top.timer->valid_ || top.generation != top.timer->generation_) {
        timers_.pop();
        continue;
      }
      if (top.fireTime > upTo) return false;
      timer = top.timer;
      timers_.pop();
      break;
    }
    // When advancing, the virtual clock jumps to this timer's own fire time before it runs.
    if (moveVirtualClock && clock_->isVirtual()) static_cast<VirtualClock&>(*clock_).setNow(timer->fireTime_);
    if (timer->repeats_) {
      // A repeating timer keeps its phase and skips fire times already missed.
      double now = clock_->now();
      double next = timer->fireTime_ + timer->interval_;
      // Example: fire time 1.0, interval 0.5, now 2.2 gives next 1.5; (2.2-1.5)/0.5 = 1.4 rounds
      // up to 2, so next becomes 2.5. With now 2.0 the ratio 1.0 plus the epsilon still rounds up
      // to 2, giving 2.5, never a time equal to now.
      if (next <= now) next += std::ceil((now - next) / timer->interval_ + 1e-9) * timer->interval_;
      timer->fireTime_ = next;
      enqueueTimer(timer);
    } else {
      timer->valid_ = false;
    }
  }
  // Runs outside the lock, after the timer is rescheduled or spent, so the callback may invalidate
  // itself.
  if (timer->callback_) timer->callback_(*timer);
  return true;
}

double RunLoop::nextFireTime() {
  std::lock_guard<std::mutex> lock(*mutex_);
  while (!timers_.empty()) {
    const Entry& top = timers_.top();
    if (top.timer->valid_ && top.generation == top.timer->generation_) return top.fireTime;
    timers_.pop();
  }
  return INFINITY;
}

bool RunLoop::runOnce() {
  bool ran = runTasks();
  // now is read once, so timers that fall due while this pass runs wait for the next pass; tasks a
  // timer posts run before the next timer.
  double now = clock_->now();
  while (runOneDueTimer(now, false)) {
    ran = true;
    runTasks();
  }
  return ran;
}

void RunLoop::run() {
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    owner_->adopt();
    stopped_ = false;
  }
  for (;;) {
    runOnce();
    double next = nextFireTime();
    std::unique_lock<std::mutex> lock(*mutex_);
    if (stopped_) break;
    if (!tasks_.empty()) continue;
    // A virtual clock never moves on its own, so only a post or stop can bring progress; with no
    // timer there is nothing to time out for.
    if (clock_->isVirtual() || std::isinf(next)) {
      cv_.wait(lock, [&] { return stopped_ || !tasks_.empty(); });
    } else {
      double wait = next - clock_->now();
      if (wait > 0)
        cv_.wait_for(lock, std::chrono::duration<double>(wait), [&] { return stopped_ || !tasks_.empty(); });
    }
  }
}

void RunLoop::stop() {
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    stopped_ = true;
    handler = wakeHandler_;
  }
  wake(handler);
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double timeoutSeconds) {
  using namespace std::chrono;
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    owner_->adopt();
  }
  auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeoutSeconds));
  for (;;) {
    runOnce();
    if (pred()) return true;
    if (steady_clock::now() >= deadline) return false;
    double next = nextFireTime();
    std::unique_lock<std::mutex> lock(*mutex_);
    if (!tasks_.empty()) continue;
    // The wait is capped at 10 ms so pred, which may depend on state outside the loop, is polled
    // even when nothing is posted.
    auto until = std::min(deadline, steady_clock::now() + milliseconds(10));
    if (!clock_->isVirtual() && !std::isinf(next)) {
      double wait = std::max(0.0, next - clock_->now());
      until = std::min(until, steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(wait)));
    }
    cv_.wait_until(lock, until, [&] { return !tasks_.empty(); });
  }
}

void RunLoop::advance(double seconds) {
  VX_ASSERT(clock_->isVirtual(), "RunLoop::advance: the loop's clock is not virtual");
  {
    std::lock_guard<std::mutex> lock(*mutex_);
    owner_->adopt();
  }
  auto& vclock = static_cast<VirtualClock&>(*clock_);
  double target = vclock.now() + std::max(0.0, seconds);
  runTasks();
  while (runOneDueTimer(target, true)) runTasks();
  // After the last due timer the clock lands on the target, even when no timer fired exactly
  // there.
  vclock.setNow(target);
  runTasks();
}

bool RunLoop::advanceUntil(const std::function<bool()>& pred, double limit, double step) {
  double elapsed = 0;
  runTasks();
  while (!pred()) {
    // limit counts the virtual seconds stepped; step 0.01 with limit 1 makes about 100 advances.
    if (elapsed >= limit) return false;
    advance(step);
    elapsed += step;
  }
  return true;
}

size_t RunLoop::pendingTimerCount() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  // Invalidated timers leave their entries behind until they fall due.
  auto schedule = timers_;
  size_t count = 0;
  for (; !schedule.empty(); schedule.pop()) {
    const Entry& e = schedule.top();
    count += e.timer->valid_ && e.generation == e.timer->generation_;
  }
  return count;
}

}  // namespace plat
