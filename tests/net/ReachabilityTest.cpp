#include "net/Reachability.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "support/TestEnvironment.h"

using net::NetworkStatus;
using net::Reachability;

namespace {

constexpr uint32_t kReachable = plat::kReachabilityReachable;
constexpr uint32_t kDirect = plat::kReachabilityIsDirect;
constexpr uint32_t kTransient = plat::kReachabilityTransientConnection;
constexpr uint32_t kWWAN = plat::kReachabilityIsWWAN;
constexpr uint32_t kConnReq = plat::kReachabilityConnectionRequired;

class ReachabilityTest : public vxtest::VexloTest {
 protected:
  std::shared_ptr<plat::ManualReachabilitySource> source = std::make_shared<plat::ManualReachabilitySource>();
  // Declared after source, since members initialise in declaration order and r needs the source.
  Reachability r{source};
};

TEST_F(ReachabilityTest, StatusFromFlags) {
  struct Case {
    uint32_t route, linkLocal;
    NetworkStatus internet, local;
  } cases[] = {
      {kReachable, 0, NetworkStatus::ReachableViaWiFiNetwork, NetworkStatus::NotReachable},
      {kReachable | kTransient | kWWAN, 0, NetworkStatus::ReachableViaCarrierDataNetwork, NetworkStatus::NotReachable},
      {kReachable | kDirect, kReachable | kDirect, NetworkStatus::NotReachable, NetworkStatus::ReachableViaWiFiNetwork},
      {kReachable | kConnReq, kReachable, NetworkStatus::NotReachable, NetworkStatus::NotReachable},
      {kReachable | kConnReq | kWWAN, 0, NetworkStatus::ReachableViaWiFiNetwork, NetworkStatus::NotReachable},
      {0, 0, NetworkStatus::NotReachable, NetworkStatus::NotReachable},
  };
  // Both keys are set fresh each round, so one row does not carry into the next; a direct route,
  // for instance, reads as local Wi-Fi and not as internet.
  for (const auto& c : cases) {
    source->setFlags("0.0.0.0", c.route);
    source->setFlags("169.254.0.0", c.linkLocal);
    EXPECT_EQ(r.internetConnectionStatus(), c.internet) << c.route;
    EXPECT_EQ(r.localWiFiConnectionStatus(), c.local) << c.route;
  }
}

TEST_F(ReachabilityTest, HostsAndAddresses) {
  source->setFlags("up.example", kReachable);
  source->setFlags("down.example", 0);
  EXPECT_TRUE(r.isHostReachable("up.example"));
  EXPECT_FALSE(r.isHostReachable("down.example"));
  EXPECT_FALSE(r.isHostReachable(""));
  plat::LogCapture log;
  EXPECT_EQ(r.remoteHostStatus(), NetworkStatus::NotReachable);
  EXPECT_TRUE(log.contains("No hostName or address specified. Cannot determine reachability."));
  // A malformed address also ends in NotReachable, with the failed conversion logged.
  r.setAddress("10.0.0.x");
  EXPECT_EQ(r.remoteHostStatus(), NetworkStatus::NotReachable);
  EXPECT_TRUE(log.contains("Failed to convert an IP address string to a sockaddr_in: 10.0.0.x"));
  r.setHostName("up.example");
  EXPECT_EQ(r.remoteHostStatus(), NetworkStatus::ReachableViaWiFiNetwork);
  sockaddr_in a;
  EXPECT_TRUE(Reachability::addressFromString("192.168.1.2", a));
  EXPECT_EQ(a.sin_family, AF_INET);
  EXPECT_FALSE(Reachability::addressFromString("", a));
}

TEST_F(ReachabilityTest, ChangesArePostedOnlyWithNotificationsOn) {
  int posted = 0;
  auto& center = plat::NotificationCenter::defaultCenter();
  plat::ObserverHandle h(center, center.addObserver(net::kNetworkReachabilityChangedNotification, nullptr,
                                                    [&](const plat::Notification&) { ++posted; }));
  source->setFlags("0.0.0.0", kReachable);
  // Status queries made with notifications off lead to no post, even for the flag change that
  // follows during the 50 ms the loop runs.
  r.internetConnectionStatus();
  r.internetConnectionStatus();
  source->setFlags("0.0.0.0", 0);
  loop().runUntil([] { return false; }, 0.05);
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(r.internetConnectionStatus(), NetworkStatus::NotReachable);

  r.setNetworkStatusNotificationsEnabled(true);
  // The query after enabling comes before the change, and that change then yields exactly one
  // post.
  r.internetConnectionStatus();
  source->setFlags("0.0.0.0", kReachable);
  loop().runUntil([&] { return posted > 0; }, 1);
  EXPECT_EQ(posted, 1);
  // Once listening stops, a further change posts nothing.
  r.stopListeningForReachabilityChanges();
  source->setFlags("0.0.0.0", 0);
  loop().runUntil([] { return false; }, 0.05);
  EXPECT_EQ(posted, 1);
}

}  // namespace
