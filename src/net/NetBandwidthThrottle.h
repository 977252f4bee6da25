#pragma once
// The process-wide bandwidth limiter shared by every request: bytes used in
// the current one-second window, a short history of per-second totals, an
// optional limit, and the automatic carrier-network limit driven by
// reachability changes. Thread-safe; waits for the next window happen on the
// calling worker thread outside the limiter's lock, so nothing that only
// reads the limiter (a cancel on the main thread, say) waits behind them.

#include <cstdint>
#include <memory>

namespace net {

class NetBandwidthThrottle {
 public:
  static constexpr unsigned long kWWANLimit = 14800;

  static bool isBandwidthThrottled();
  static unsigned long maxBandwidthPerSecond();
  static void setMaxBandwidthPerSecond(unsigned long bytes);
  static void incrementBandwidthUsedInLastSecond(unsigned long bytes);
  static unsigned long averageBandwidthUsedPerSecond();
  // Once per request loop pass: closes an ended window and, when the
  // allowance is (nearly) spent, waits for the next window.
  static void measureBandwidthUsage();
  // What a metered reader may take now (0: nothing this window).
  static unsigned long maxUploadReadLength();
  // The download read size allowed for a reader that wants `wanted` bytes.
  static unsigned long cutDownloadReadLength(unsigned long wanted);

  static void setShouldThrottleBandwidthForWWAN(bool on);
  static void throttleBandwidthForWWANUsingLimit(unsigned long limit);
  // Re-reads the connection type (on a reachability change).
  static void reachabilityChanged();

  // Back to no limit, no history (tests).
  static void reset();
};

}  // namespace net
