/*
 * Checks how TallyReachability turns reachability flags into a network status, and the shared
 * network state that TallyNetworkUtil builds on it. The fixture plugs a ManualReachabilitySource
 * into TallyReachability, so a test sets flags per host and the monitors read them. Its destructor
 * resets TallyNetworkUtil, detaches the source and restores the default log level. The tests cover
 * the flag table for the internet and link-local monitors, the status following first the default
 * route and then the collector's host with one notification per change, and where the report URL
 * comes from.
 */
#include "analytics/TallyNetworkUtil.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <fstream>

#include "analytics/TallyLimits.h"
#include "analytics/TallyReachability.h"
#include "analytics/TallyUtil.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/ReachabilitySource.h"
#include "platform/store/Settings.h"
#include "support/TestEnvironment.h"

namespace analytics {
namespace {

class TallyNetworkStateTest : public vxtest::VexloTest {
 protected:
  // The source is set before any monitor is made, so every monitor in the test reads the manual
  // flags.
  TallyNetworkStateTest() { TallyReachability::setSource(source); }
  ~TallyNetworkStateTest() override {
    TallyNetworkUtil::cleanup();
    TallyReachability::setSource(nullptr);
    TallyUtil::setLogLevel(TallyLimits::kDefaultLogLevel);
  }
  std::shared_ptr<plat::ManualReachabilitySource> source = std::make_shared<plat::ManualReachabilitySource>();
};

TEST_F(TallyNetworkStateTest, StatusForFlags) {
  using namespace plat;
  struct Case {
    uint32_t flags;
    int status;
  };
  // Without the reachable bit the status is not reachable. WWAN gives WWAN even when a connection
  // is required. A transient connection that also requires a connection is not reachable without
  // WWAN. Connection-on-traffic alone is not reachable.
  const Case cases[] = {
      {0, TallyReachability::NotReachable},
      {kReachabilityConnectionRequired, TallyReachability::NotReachable},
      {kReachabilityReachable, TallyReachability::ReachableViaWiFi},
      {kReachabilityReachable | kReachabilityIsDirect | kReachabilityIsLocalAddress, TallyReachability::ReachableViaWiFi},
      {kReachabilityReachable | kReachabilityTransientConnection | kReachabilityConnectionRequired,
       TallyReachability::NotReachable},
      {kReachabilityReachable | kReachabilityConnectionRequired, TallyReachability::ReachableViaWiFi},
      {kReachabilityReachable | kReachabilityTransientConnection, TallyReachability::ReachableViaWiFi},
      {kReachabilityReachable | kReachabilityIsWWAN | kReachabilityTransientConnection | kReachabilityConnectionRequired,
       TallyReachability::ReachableViaWWAN},
      {kReachabilityReachable | kReachabilityConnectionOnTraffic, TallyReachability::NotReachable},
  };
  auto internet = TallyReachability::tallyReachabilityForInternetConnection();
  ASSERT_TRUE(internet);
  EXPECT_EQ(internet->key(), "InternetConnection");
  // The flag value is streamed on failure so the row at fault is visible.
  for (const Case& c : cases) EXPECT_EQ(internet->tallyNetworkStatusForFlags(c.flags), c.status) << c.flags;

  // The link-local monitor answers Wi-Fi only for a direct link.
  auto wifi = TallyReachability::tallyReachabilityForLocalWiFi();
  EXPECT_EQ(wifi->key(), "LocalWiFiConnection");
  EXPECT_EQ(wifi->tallyNetworkStatusForFlags(kReachabilityReachable), TallyReachability::NotReachable);
  EXPECT_EQ(wifi->tallyNetworkStatusForFlags(kReachabilityReachable | kReachabilityIsDirect),
            TallyReachability::ReachableViaWiFi);
  // The address is passed in network byte order and comes back in dotted decimal.
  EXPECT_EQ(TallyReachability::tallyMakeAddressKey(htonl(0xC0A80107)), "192.168.1.7");

  // Level 3 lets the message for flags that no rule handles reach the capture.
  TallyUtil::setLogLevel(3);
  plat::LogCapture log;
  internet->tallyNetworkStatusForFlags(kReachabilityReachable | kReachabilityConnectionOnTraffic);
  EXPECT_TRUE(log.contains("Uncaught reachability test. Flags: "));
}

// The state follows the collector's host: the first status from the default
// route, later ones from the host's changes, one notification per change
// however often the monitor is started.
TEST_F(TallyNetworkStateTest, StatusFollowsTheCollectorsHost) {
  // Before any monitor starts, the network counts as reachable even though the status still reads
  // not reachable.
  EXPECT_TRUE(TallyNetworkUtil::isNetworkReachable());
  EXPECT_EQ(TallyNetworkUtil::networkStatus(), TallyNetworkUtil::NotReachable);
  TallyNetworkUtil::setServerURL("https://collector.example/report");
  source->setFlags("0.0.0.0", plat::kReachabilityReachable | plat::kReachabilityIsWWAN);
  int posted = 0;
  auto& center = plat::NotificationCenter::defaultCenter();
  // Counts every status-changed notification posted while the handle lives.
  plat::ObserverHandle observer(center, center.addObserver(TallyNetworkUtil::kStatusChangedNotification, nullptr,
                                                           [&](const plat::Notification&) { ++posted; }));
  TallyNetworkUtil::initNetworkReachability();
  // The second start adds no second monitor; the counts below show one post per change.
  TallyNetworkUtil::initNetworkReachability();
  EXPECT_EQ(TallyNetworkUtil::networkStatus(), TallyNetworkUtil::ReachableViaWWAN);
  EXPECT_TRUE(TallyNetworkUtil::isNetworkReachable());

  source->setFlags("collector.example", 0);
  // The change is delivered on the run loop, so one turn is needed before the status and the count
  // move.
  loop().runOnce();
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(TallyNetworkUtil::networkStatus(), TallyNetworkUtil::NotReachable);
  EXPECT_FALSE(TallyNetworkUtil::isNetworkReachable());
  EXPECT_TRUE(TallyNetworkUtil::isNetworkLikelyNotReachable());

  source->setFlags("collector.example", plat::kReachabilityReachable);
  loop().runOnce();
  EXPECT_EQ(posted, 2);
  EXPECT_EQ(TallyNetworkUtil::networkStatus(), TallyNetworkUtil::ReachableViaWiFi);
  EXPECT_FALSE(TallyNetworkUtil::isNetworkLikelyNotReachable());
  // The likely-not-reachable flag can be set directly, even while the status reads Wi-Fi.
  TallyNetworkUtil::setNetworkLikelyNotReachable();
  EXPECT_TRUE(TallyNetworkUtil::isNetworkLikelyNotReachable());
}

// The report address is the setting until the client sets another; it is
// empty by default, so nothing is sent.
TEST_F(TallyNetworkStateTest, ReportAddress) {
  EXPECT_EQ(TallyNetworkUtil::serverURL(), "");
  // The state and the shared settings are dropped, so the next read loads the settings file
  // written under the test root.
  TallyNetworkUtil::cleanup();
  std::ofstream(env.root() + "/settings") << "\"AnalyticsReportURL\" = \"https://collector.example/r\";\n";
  plat::Settings::setShared(nullptr);
  EXPECT_EQ(TallyNetworkUtil::serverURL(), "https://collector.example/r");
  // With secure transport on, the client's URL replaces the one from the settings; turning it off
  // goes back to the settings value.
  TallyNetworkUtil::setSecureTransportEnabled(true);
  TallyNetworkUtil::setServerURL("https://custom.example/r");
  EXPECT_EQ(TallyNetworkUtil::serverURL(), "https://custom.example/r");
  TallyNetworkUtil::setSecureTransportEnabled(false);
  EXPECT_EQ(TallyNetworkUtil::serverURL(), "https://collector.example/r");
}

}  // namespace
}  // namespace analytics
