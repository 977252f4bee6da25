/*
 * Checks the static bandwidth throttle. With a per-second maximum set, each download read is cut
 * to a quarter of the allowance left in the current window, but never below one byte. A spent
 * allowance comes back once measureBandwidthUsage closes the window, and the carrier limit
 * switches on and off with the shared reachability's connection type. Each test starts and ends
 * from reset(), and TearDown also clears the shared reachability so a later test does not see this
 * one's source.
 */
#include "net/NetBandwidthThrottle.h"

#include <gtest/gtest.h>

#include "net/Reachability.h"
#include "support/TestEnvironment.h"

using net::NetBandwidthThrottle;

namespace {

class ThrottleTest : public vxtest::VexloTest {
 protected:
  void SetUp() override { NetBandwidthThrottle::reset(); }
  void TearDown() override {
    NetBandwidthThrottle::reset();
    net::Reachability::setSharedReachability(nullptr);
  }
};

TEST_F(ThrottleTest, ReadsAreCutToAQuarterOfWhatIsLeft) {
  EXPECT_FALSE(NetBandwidthThrottle::isBandwidthThrottled());
  EXPECT_EQ(NetBandwidthThrottle::cutDownloadReadLength(65536), 65536u);
  NetBandwidthThrottle::setMaxBandwidthPerSecond(4000);
  NetBandwidthThrottle::measureBandwidthUsage();  // opens a window
  struct Case {
    unsigned long used, wanted, allowed;
  } cases[] = {{0, 65536, 1000}, {0, 500, 500}, {2000, 65536, 500}, {3996, 65536, 1}, {4000, 65536, 1}};
  unsigned long total = 0;
  for (const auto& c : cases) {
    // used is a running total, so only the difference from the previous case is added to the
    // window.
    NetBandwidthThrottle::incrementBandwidthUsedInLastSecond(c.used - total);
    total = c.used;
    EXPECT_EQ(NetBandwidthThrottle::cutDownloadReadLength(c.wanted), c.allowed) << c.used;
  }
}

TEST_F(ThrottleTest, SpentAllowanceWaitsForTheNextWindow) {
  NetBandwidthThrottle::setMaxBandwidthPerSecond(4000);
  NetBandwidthThrottle::measureBandwidthUsage();
  NetBandwidthThrottle::incrementBandwidthUsedInLastSecond(3995);
  EXPECT_EQ(NetBandwidthThrottle::cutDownloadReadLength(65536), 1u);
  NetBandwidthThrottle::measureBandwidthUsage();  // waits out the window
  EXPECT_EQ(NetBandwidthThrottle::cutDownloadReadLength(65536), 1000u);
  EXPECT_EQ(NetBandwidthThrottle::averageBandwidthUsedPerSecond(), 3995u);
  EXPECT_EQ(NetBandwidthThrottle::maxUploadReadLength(), 1000u);
}

TEST_F(ThrottleTest, CarrierLimitFollowsReachability) {
  auto source = std::make_shared<plat::ManualReachabilitySource>();
  source->setFlags("0.0.0.0", plat::kReachabilityReachable);
  net::Reachability::setSharedReachability(std::make_shared<net::Reachability>(source));
  NetBandwidthThrottle::setShouldThrottleBandwidthForWWAN(true);
  EXPECT_EQ(NetBandwidthThrottle::maxBandwidthPerSecond(), NetBandwidthThrottle::kWWANLimit);
  EXPECT_FALSE(NetBandwidthThrottle::isBandwidthThrottled());  // on Wi-Fi
  net::Reachability::sharedReachability().internetConnectionStatus();  // scheduled from here on
  source->setFlags("0.0.0.0", plat::kReachabilityReachable | plat::kReachabilityTransientConnection |
                                  plat::kReachabilityIsWWAN);
  ASSERT_TRUE(loop().runUntil([] { return NetBandwidthThrottle::isBandwidthThrottled(); }, 2));
  NetBandwidthThrottle::setShouldThrottleBandwidthForWWAN(false);
  EXPECT_EQ(NetBandwidthThrottle::maxBandwidthPerSecond(), 0u);
}

}  // namespace
