/*
 * Tests the site-reachability probe, which combines a route's reachability flags with a HEAD
 * request to a site URL read from the settings, and tells its delegate either the connection kind
 * or that the site is not available. A manual route source lets tests change the flags to simulate
 * the network going down and coming back. The site is the loopback server, a refused port or a
 * held response. makeProbe writes the settings before creating the probe and puts the probe's
 * request on the loop's clock, so advance drives its 15-second timeout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/ReachabilitySource.h"
#include "share/flickr/FHSiteReachability.h"
#include "share/flickr/FlickrTestSettings.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/RefusedPort.h"

namespace {

using namespace share::flickr;
using vxtest::LoopbackResponse;

// Logs the connection type, or "not available", for each report in order.
class ProbeRecorder : public FHSiteReachabilityDelegate {
 public:
  std::vector<std::string> reports;
  void isAvailableOverConnectionType(FHSiteReachability&, const std::string&, const std::string& type) override {
    reports.push_back(type);
  }
  void siteIsNotAvailable(FHSiteReachability&, const std::string&) override { reports.push_back("not available"); }
};

// A route whose flags cannot be read.
class UnreadableSource final : public plat::ReachabilitySource {
  // Reports no flags and ignores its callback, so the probe never learns of a change and must rely
  // on its timeout.
  class Target final : public plat::ReachabilityTarget {
    std::optional<uint32_t> flags() override { return std::nullopt; }
    void setCallback(std::function<void()>) override {}
  };

 public:
  std::shared_ptr<plat::ReachabilityTarget> createWithName(const std::string&) override {
    return std::make_shared<Target>();
  }
  std::shared_ptr<plat::ReachabilityTarget> createWithAddress(const sockaddr_in&) override {
    return std::make_shared<Target>();
  }
};

class FHSiteReachabilityTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    routes = std::make_shared<plat::ManualReachabilitySource>();
    recorder = std::make_shared<ProbeRecorder>();
  }
  std::shared_ptr<FHSiteReachability> makeProbe(std::shared_ptr<plat::ReachabilitySource> source,
                                                const std::string& site) {
    // The settings are written before create, so the new probe reads this site; an empty site
    // means no request is made.
    vxtest::writeSettings(env.root(), {{"SiteReachabilityURL", site}});
    auto probe = FHSiteReachability::create(std::move(source), &loop());
    probe->setDelegate(recorder);
    probe->siteRequest().setClock(loop().sharedClock());
    return probe;
  }
  void waitForReports(size_t n) {
    EXPECT_TRUE(loop().runUntil([&] { return recorder->reports.size() >= n; }, 20)) << n;
  }

  vxtest::LoopbackHttpServer server;
  std::shared_ptr<plat::ManualReachabilitySource> routes;
  std::shared_ptr<ProbeRecorder> recorder;
};

TEST_F(FHSiteReachabilityTest, SiteThatAnswersIsAvailableOverTheRoutesKind) {
  server.route("/", LoopbackResponse::text("", 200));
  // Reachable plus the WWAN bit is reported as the WWAN kind, and reachable alone as Wi-Fi, as the
  // later steps show.
  routes->setDefaultFlags(plat::kReachabilityReachable | plat::kReachabilityIsWWAN);
  auto probe = makeProbe(routes, server.url("/"));
  EXPECT_EQ(probe->siteURL(), server.url("/"));
  // This 15-second default matches the advance steps in the stall and unreadable-route tests.
  EXPECT_EQ(probe->timeoutInterval(), 15.0);
  probe->startChecking();
  EXPECT_TRUE(probe->isChecking());
  waitForReports(1);
  EXPECT_EQ(recorder->reports, (std::vector<std::string>{kFHSiteReachabilityConnectionTypeWWAN}));
  EXPECT_EQ(server.requests().at(0).method, "HEAD");

  // The route goes down, then comes back over Wi-Fi.
  routes->setDefaultFlags(0);
  waitForReports(2);
  routes->setDefaultFlags(plat::kReachabilityReachable);
  waitForReports(3);
  EXPECT_EQ(recorder->reports, (std::vector<std::string>{kFHSiteReachabilityConnectionTypeWWAN, "not available",
                                                         kFHSiteReachabilityConnectionTypeWiFi}));
  probe->stopChecking();
  EXPECT_FALSE(probe->isChecking());
  // After stopChecking, a route change produces no further report.
  routes->setDefaultFlags(0);
  loop().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(recorder->reports.size(), 3u);
}

TEST_F(FHSiteReachabilityTest, SiteThatRefusesOrStallsIsNotAvailable) {
  vxtest::RefusedPort closed;
  const std::string refused = closed.url("/");
  LoopbackResponse held = LoopbackResponse::text("");
  held.hold = true;
  server.route("/stall", held);
  for (const std::string& site : {refused, server.url("/stall")}) {
    recorder->reports.clear();
    auto probe = makeProbe(routes, site);
    probe->startChecking();
    if (site != refused) {
      ASSERT_TRUE(server.waitForHeld(1, 10));
      // A held reply gives no report through the full 15 seconds; one more second brings "not
      // available".
      loop().advance(15.0);
      EXPECT_TRUE(recorder->reports.empty());
      loop().advance(1.0);
    }
    waitForReports(1);
    EXPECT_EQ(recorder->reports, (std::vector<std::string>{"not available"})) << site;
  }
  server.releaseHeld();
}

TEST_F(FHSiteReachabilityTest, UnreadableRouteReportsOnceAfterTheTimeOut) {
  auto probe = makeProbe(std::make_shared<UnreadableSource>(), server.url("/"));
  probe->startChecking();
  // There is no report before the 15-second timeout, exactly one just after it, and none repeated
  // 60 seconds later.
  loop().advance(14.9);
  EXPECT_TRUE(recorder->reports.empty());
  loop().advance(0.2);
  EXPECT_EQ(recorder->reports, (std::vector<std::string>{"not available"}));
  loop().advance(60);
  EXPECT_EQ(recorder->reports.size(), 1u);
  EXPECT_FALSE(probe->networkConnectivityExists());
}

TEST_F(FHSiteReachabilityTest, WithoutASiteTheRouteAloneDecides) {
  auto probe = makeProbe(routes, "");
  probe->startChecking();
  // Without a site, startChecking reports synchronously from the route flags alone.
  EXPECT_EQ(recorder->reports, (std::vector<std::string>{kFHSiteReachabilityConnectionTypeWiFi}));
  // The same kind again changes nothing; a connection still to be made is no route.
  routes->setDefaultFlags(plat::kReachabilityReachable);
  loop().runUntil([] { return false; }, 0.1);
  EXPECT_EQ(recorder->reports.size(), 1u);
  // Reachable with ConnectionRequired is reported as not available, yet networkConnectivityExists
  // stays true, and the server sees no request at all.
  routes->setDefaultFlags(plat::kReachabilityReachable | plat::kReachabilityConnectionRequired);
  waitForReports(2);
  EXPECT_EQ(recorder->reports.back(), "not available");
  EXPECT_TRUE(probe->networkConnectivityExists());
  EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
