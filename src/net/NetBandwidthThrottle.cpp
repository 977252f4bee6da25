/*
 * Throttles network reads across the process with one shared state guarded by a mutex. Callers add
 * bytes to the current one-second window, and the first check after that window ends moves its
 * total into a history of at most six seconds, whose mean is the average. A limit set directly
 * applies everywhere, but one set through the WWAN path applies only while reachability reports a
 * carrier network. Upload readers get a quarter of the limit, cut to what is left, and download
 * readers get a quarter of what is left. Waits for the next window sleep with the lock released.
 */
#include "net/NetBandwidthThrottle.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include "net/Reachability.h"
#include "platform/core/NotificationCenter.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// A limit of 0 means no limit, and windowEnd stays empty until the first record.
struct State {
  std::mutex mutex;
  unsigned long limit = 0;
  unsigned long usedThisSecond = 0;
  std::optional<Clock::time_point> windowEnd;
  std::deque<unsigned long> history;
  unsigned long average = 0;
  bool wwanOnly = false;
  bool onCarrier = false;
  plat::ObserverHandle observer;
};

// Allocated once and never deleted, so it stays usable by threads still running during static
// destruction.
State& state() {
  static auto& s = *new State();
  return s;
}

// Under the lock.
void record(State& s) {
  Clock::time_point now = Clock::now();
  // A second with no bytes wipes the history, so the average falls straight to 0.
  if (s.usedThisSecond == 0) {
    s.history.clear();
  } else {
    auto end = s.windowEnd.value_or(now);
    // One old total is dropped for each whole second the window has been over, and the oldest also
    // goes once six are held. For example, with six totals and a window that has just ended, one
    // is popped and then the new total is pushed.
    while (!s.history.empty() && (end < now || s.history.size() >= 6)) {
      s.history.pop_front();
      end += std::chrono::seconds(1);
    }
    s.history.push_back(s.usedThisSecond);
  }
  s.windowEnd = now + std::chrono::seconds(1);
  s.usedThisSecond = 0;
  s.average = s.history.empty() ? 0 : std::accumulate(s.history.begin(), s.history.end(), 0ul) / s.history.size();
}

bool throttled(const State& s) { return s.onCarrier || (!s.wwanOnly && s.limit > 0); }

// Waits (outside the lock) until the current window ends, then records.
void waitForNextWindow(std::unique_lock<std::mutex>& lock, State& s) {
  // With no window yet, end is now, so there is no sleep.
  auto end = s.windowEnd.value_or(Clock::now());
  lock.unlock();
  std::this_thread::sleep_until(end);
  lock.lock();
  // Another thread may have recorded during the sleep, and recording again would close its fresh
  // window early.
  if (!s.windowEnd || *s.windowEnd <= Clock::now()) record(s);
}

}  // namespace

bool NetBandwidthThrottle::isBandwidthThrottled() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return throttled(s);
}

unsigned long NetBandwidthThrottle::maxBandwidthPerSecond() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.limit;
}

void NetBandwidthThrottle::setMaxBandwidthPerSecond(unsigned long bytes) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.limit = bytes;
}

void NetBandwidthThrottle::incrementBandwidthUsedInLastSecond(unsigned long bytes) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.usedThisSecond += bytes;
}

unsigned long NetBandwidthThrottle::averageBandwidthUsedPerSecond() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.windowEnd || *s.windowEnd <= Clock::now()) record(s);
  return s.average;
}

void NetBandwidthThrottle::measureBandwidthUsage() {
  auto& s = state();
  std::unique_lock<std::mutex> lock(s.mutex);
  if (!s.windowEnd || *s.windowEnd <= Clock::now()) record(s);
  // Waits once the bytes used come within 7 of the limit.
  if (s.limit > 0 && throttled(s) && (s.usedThisSecond + 7 >= s.limit)) waitForNextWindow(lock, s);
}

unsigned long NetBandwidthThrottle::maxUploadReadLength() {
  auto& s = state();
  std::unique_lock<std::mutex> lock(s.mutex);
  unsigned long quarter = s.limit / 4;
  // For example, with a limit of 1000 and 900 used, a quarter of 250 would overshoot, so the
  // result is 100. The value returned is the one computed before any wait.
  if (s.limit > 0 && s.usedThisSecond + quarter > s.limit)
    quarter = s.usedThisSecond >= s.limit ? 0 : s.limit - s.usedThisSecond;
  if (quarter == 0 || !s.windowEnd || *s.windowEnd <= Clock::now()) waitForNextWindow(lock, s);
  return quarter;
}

unsigned long NetBandwidthThrottle::cutDownloadReadLength(unsigned long wanted) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!throttled(s) || s.limit == 0) return wanted;
  long left = long(s.limit) - long(s.usedThisSecond);
  // A spent allowance still gives 1 byte. With a limit of 14800 and 10800 used, 4000 is left, so
  // the result is at most 1000.
  if (left <= 0) return 1;
  unsigned long quarter = std::max(1ul, static_cast<unsigned long>(left) / 4);
  return std::min(wanted, quarter);
}

void NetBandwidthThrottle::setShouldThrottleBandwidthForWWAN(bool on) {
  if (on) {
    throttleBandwidthForWWANUsingLimit(kWWANLimit);
    return;
  }
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.observer.reset();
  s.limit = 0;
  s.wwanOnly = false;
}

void NetBandwidthThrottle::throttleBandwidthForWWANUsingLimit(unsigned long limit) {
  auto& s = state();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.wwanOnly = true;
    s.limit = limit;
    Reachability::sharedReachability().setNetworkStatusNotificationsEnabled(true);
    auto& center = plat::NotificationCenter::defaultCenter();
    s.observer = plat::ObserverHandle(center, center.addObserver(kNetworkReachabilityChangedNotification, nullptr,
                                                                 [](const plat::Notification&) { reachabilityChanged(); }));
  }
  // Called after the lock is released, because it takes the same non-recursive mutex itself.
  reachabilityChanged();
}

void NetBandwidthThrottle::reachabilityChanged() {
  bool carrier = Reachability::sharedReachability().internetConnectionStatus() == NetworkStatus::ReachableViaCarrierDataNetwork;
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.onCarrier = carrier;
}

void NetBandwidthThrottle::reset() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.observer.reset();
  s.limit = 0;
  s.usedThisSecond = 0;
  s.windowEnd.reset();
  s.history.clear();
  s.average = 0;
  s.wwanOnly = false;
  s.onCarrier = false;
}

}  // namespace net
