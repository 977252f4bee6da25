#include "analytics/TallyDataSender.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>

#include "analytics/TallyDataSenderBlockInfo.h"
#include "analytics/TallyDataSenderIndex.h"
#include "analytics/TallyReachability.h"
#include "analytics/TallyUtil.h"
#include "platform/core/Log.h"
#include "platform/net/CredentialStorage.h"
#include "platform/net/UrlReplyCollector.h"
#include "platform/net/ReachabilitySource.h"
#include "platform/store/Settings.h"
#include "platform/ui/Application.h"
#include "support/TestEnvironment.h"
#include "support/net/LoginProxy.h"
#include "support/net/ProxyVariables.h"
#include "support/net/RefusedPort.h"
#include "support/net/TlsTestIdentity.h"
#include "TallyCollector.h"

namespace analytics {
namespace {

using tallytest::TallyAgentQueue;
using tallytest::TallyCollector;
using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

std::string reportNumber(int n) { return "report " + std::to_string(n) + std::string(200, char('a' + n % 26)); }

std::vector<std::string> blockFiles() {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(TallyUtil::filePathDirectory())) {
    std::string name = e.path().filename().string();
    if (TallyDataSenderBlockInfo::isBlockIdentifier(name)) names.push_back(name);
  }
  return names;
}

class TallyDataSenderTest : public vxtest::VexloTest {
 protected:
  TallyDataSenderTest() { TallyGlobalVariableStorage::sharedInstance().setApiKey("TESTKEY"); }
  ~TallyDataSenderTest() override {
    agent.stop();
    TallyNetworkUtil::cleanup();
    TallyReachability::setSource(nullptr);
    TallyGlobalVariableStorage::cleanup();
    plat::CredentialStorage::shared().removeAll();
  }
  bool settle(const std::function<bool()>& pred) { return agent.settle(loop(), pred); }
  bool idle() { return agent.running() == 0; }
  // Pumps a moment longer, for what should not happen.
  void linger() { loop().runUntil([] { return false; }, 0.3); }

  TallyCollector collector;
  TallyAgentQueue agent;
};

// The address comes from the setting; the collector's 2xx deletes the block
// and the installation remembers that a report was delivered.
TEST_F(TallyDataSenderTest, AcknowledgedReportIsDeletedAndRemembered) {
  std::ofstream(env.root() + "/settings") << "\"AnalyticsReportURL\" = \"" << collector.url() << "\";\n";
  plat::Settings::setShared(nullptr);
  agent.start();
  EXPECT_FALSE(agent.onQueue([](TallyDataSender& s) { return s.everSentReportSuccessfully(); }));
  agent.send(reportNumber(1));
  ASSERT_TRUE(settle([&] { return collector.reports().size() == 1 && idle(); }));
  EXPECT_EQ(agent.storedBlocks(), 0u);
  EXPECT_TRUE(blockFiles().empty());
  auto request = collector.server().requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(request.body, reportNumber(1));

  agent.stop();
  agent.start();
  EXPECT_TRUE(agent.onQueue([](TallyDataSender& s) { return s.everSentReportSuccessfully(); }));
}

// Without an address (the default) nothing leaves; blocks are still kept,
// the newest 50.
TEST_F(TallyDataSenderTest, WithoutAnAddressBlocksAreStoredAndTrimmedToFifty) {
  agent.start();
  for (int i = 0; i < 51; ++i) agent.send(reportNumber(i));
  EXPECT_EQ(agent.storedBlocks(), 50u);
  EXPECT_EQ(blockFiles().size(), 50u);
  auto oldest = agent.onQueue([](TallyDataSender& s) {
    return s.dataIndex().notSentBlocksForDataKey(*TallyDataSender::dataKey()).front()->data();
  });
  ASSERT_TRUE(oldest.has_value());
  EXPECT_EQ(std::string(oldest->begin(), oldest->end()), reportNumber(1));
  linger();
  EXPECT_EQ(collector.server().requestCount(), 0u);
}

// A plain-http address is refused: the report is not sent in the clear.
TEST_F(TallyDataSenderTest, PlainHttpAddressSendsNothing) {
  vxtest::LoopbackHttpServer plain([](const LoopbackRequest&) { return LoopbackResponse::text("ok"); });
  TallyNetworkUtil::setServerURL(plain.url("/report"));
  agent.start();
  agent.send(reportNumber(1));
  linger();
  ASSERT_TRUE(settle([&] { return idle(); }));
  EXPECT_EQ(plain.requestCount(), 0u);
  EXPECT_EQ(agent.storedBlocks(), 1u);
}

// A collector only the proxy that https_proxy names can reach (its name
// resolves nowhere else) gets the report through the proxy's tunnel; a
// proxy that wants a login (Basic or Digest) gets the one in the variable.
TEST_F(TallyDataSenderTest, AReportGoesThroughTheProxyTheEnvironmentNames) {
  vxtest::TlsTestIdentity identity("tally.example");
  vxtest::LoopbackHttpServer farCollector([](const LoopbackRequest&) { return LoopbackResponse::text("ok"); },
                                          &identity);
  plat::HttpStreamOptions options;
  options.trustedCertificatesFile = identity.certificateFile();
  const auto previous = TallyHttpAsyncTask::setStreamOptions(options);
  TallyNetworkUtil::setServerURL(farCollector.url("/report", "tally.example"));
  agent.start();
  using Scheme = vxtest::LoginProxy::Scheme;
  int report = 0;
  for (const Scheme scheme : {Scheme::Basic, Scheme::Digest}) {
    SCOPED_TRACE(scheme == Scheme::Basic ? "Basic" : "Digest");
    vxtest::LoginProxy proxy(scheme, "ann", "pw", "127.0.0.1:" + std::to_string(farCollector.port()));
    vxtest::ProxyVariables variables("", proxy.variable());
    agent.send(reportNumber(++report));
    const bool sent = settle([&] { return farCollector.requestCount() == size_t(report) && idle(); });
    EXPECT_TRUE(sent);
    if (!sent) break;
    EXPECT_EQ(farCollector.requests().back().body, reportNumber(report));
    EXPECT_FALSE(farCollector.requests().back().hasHeader("Proxy-Authorization"));
    ASSERT_EQ(proxy.requests().size(), 2u) << "asked for the login once";
    EXPECT_EQ(proxy.requests()[1].method, "CONNECT");
    EXPECT_EQ(proxy.admitted(), 1u);
    EXPECT_EQ(agent.storedBlocks(), 0u);
  }
  TallyHttpAsyncTask::setStreamOptions(previous);
}

// A collector that cannot be reached keeps the block; when the network comes
// back (reported by the reachability source) it goes out again.
TEST_F(TallyDataSenderTest, ServerDownKeepsTheBlockUntilTheNetworkComesBack) {
  auto source = std::make_shared<plat::ManualReachabilitySource>();
  TallyReachability::setSource(source);
  vxtest::RefusedPort dead;
  TallyNetworkUtil::setServerURL("https://localhost:" + std::to_string(dead.port()) + "/report");
  agent.start();
  agent.send(reportNumber(1));
  ASSERT_TRUE(settle([&] { return idle(); }));
  EXPECT_EQ(agent.storedBlocks(), 1u);
  EXPECT_TRUE(TallyNetworkUtil::lastNetworkOperationError().has_value());

  TallyNetworkUtil::setServerURL(collector.url());
  TallyNetworkUtil::initNetworkReachability();
  source->setFlags("localhost", 0);
  linger();
  EXPECT_FALSE(TallyNetworkUtil::isNetworkReachable());
  EXPECT_TRUE(collector.reports().empty());

  source->setFlags("localhost", plat::kReachabilityReachable);
  ASSERT_TRUE(settle([&] { return collector.reports().size() == 1 && idle(); }));
  EXPECT_EQ(collector.reports()[0], reportNumber(1));
  EXPECT_EQ(agent.storedBlocks(), 0u);
}

// Nine uploads run at once; a tenth report waits, stored, until one succeeds.
TEST_F(TallyDataSenderTest, AtMostNineUploadsAreInFlight) {
  std::atomic<bool> holding{true};
  collector.setAnswer([&](const LoopbackRequest&) {
    LoopbackResponse r = LoopbackResponse::text("ok");
    r.hold = holding.load();
    return r;
  });
  TallyNetworkUtil::setServerURL(collector.url());
  agent.start();
  for (int i = 0; i < 10; ++i) agent.send(reportNumber(i));
  ASSERT_TRUE(settle([&] { return collector.server().heldNow() == 9; }));
  linger();
  EXPECT_EQ(collector.server().maxHeld(), 9);
  EXPECT_EQ(agent.running(), 9u);
  EXPECT_EQ(agent.storedBlocks(), 10u);

  holding = false;
  collector.server().releaseHeld();
  ASSERT_TRUE(settle([&] { return collector.reports().size() == 10 && idle(); }));
  auto got = collector.reports();
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), 10u);
  EXPECT_EQ(agent.storedBlocks(), 0u);
}

// A redirect that turns the upload into a GET, or sends it to plain http,
// is not delivery: the block stays. One that keeps the POST is followed,
// but only on the collector's own origin: the report never goes on to
// another host (127.0.0.2, trusted and at the same port).
TEST_F(TallyDataSenderTest, RedirectsThatDropTheReportKeepTheBlock) {
  vxtest::LoopbackHttpServer plain([](const LoopbackRequest&) { return LoopbackResponse::text("ok"); });
  vxtest::LoopbackHttpServer elsewhere([](const LoopbackRequest&) { return LoopbackResponse::text("ok"); },
                                       &collector.identity(), TallyCollector::kOtherAddress, collector.server().port());
  enum class To : uint8_t { Collector, PlainHttp, AnotherHost };
  struct Case {
    int status;
    To to;
    bool delivered;
  };
  const Case cases[] = {{301, To::Collector, false},   {302, To::Collector, false},   {303, To::Collector, false},
                        {307, To::Collector, true},    {308, To::Collector, true},    {307, To::PlainHttp, false},
                        {301, To::AnotherHost, false}, {302, To::AnotherHost, false}, {303, To::AnotherHost, false},
                        {307, To::AnotherHost, false}, {308, To::AnotherHost, false}};
  TallyNetworkUtil::setServerURL(collector.url());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.status << " to " << int(c.to));
    std::string target = c.to == To::PlainHttp     ? plain.url("/moved")
                         : c.to == To::AnotherHost ? elsewhere.url("/moved")
                                                   : collector.url("/moved");
    collector.setAnswer([&](const LoopbackRequest& r) {
      return r.path() == "/report" ? LoopbackResponse::redirect(c.status, target) : LoopbackResponse::text("ok");
    });
    agent.start();
    size_t before = collector.reports("/moved").size();
    agent.send(reportNumber(c.status));
    ASSERT_TRUE(settle([&] { return idle(); }));
    EXPECT_EQ(agent.storedBlocks(), c.delivered ? 0u : 1u);
    auto moved = collector.reports("/moved");
    if (c.delivered) {
      ASSERT_EQ(moved.size(), before + 1);
      EXPECT_EQ(moved.back(), reportNumber(c.status));
    } else {
      EXPECT_EQ(moved.size(), before);
    }
    agent.stop();
    std::filesystem::remove_all(TallyUtil::filePathDirectory());
  }
  EXPECT_EQ(plain.requestCount(), 0u);
  EXPECT_EQ(elsewhere.requestCount(), 0u);
}

// A refused upload is logged through the one excerpt of a reply: the
// collector's answer, however long (here near the most the client keeps),
// takes a bounded part of the line, which says how long it was.
TEST_F(TallyDataSenderTest, ARefusedUploadLogsABoundedExcerptOfTheAnswer) {
  const std::string answer = "refused: " + std::string(TallyHttpAsyncTask::kMaxResponseBodyBytes - 100, 'r');
  collector.setAnswer([&](const LoopbackRequest&) { return LoopbackResponse::text(answer, 500); });
  TallyNetworkUtil::setServerURL(collector.url());
  const int level = TallyUtil::logLevel();
  TallyUtil::setLogLevel(2);
  plat::LogCapture log;
  agent.start();
  agent.send(reportNumber(1));
  const bool settled = settle([&] { return idle(); });
  TallyUtil::setLogLevel(level);
  ASSERT_TRUE(settled);
  EXPECT_EQ(agent.storedBlocks(), 1u);
  std::string line;
  for (const auto& l : log.lines())
    if (l.find("Could not connect to server") != std::string::npos) line = l;
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.find("status:500"), std::string::npos) << line;
  EXPECT_NE(line.find("refused: rrr"), std::string::npos) << line;
  EXPECT_NE(line.find("bytes in all"), std::string::npos) << line;
  EXPECT_LT(line.size(), 2 * plat::UrlReplyCollector::kExcerptBytes) << line;
}

// A challenge is declined, even with a credential stored for the collector.
TEST_F(TallyDataSenderTest, AuthenticationChallengeIsDeclined) {
  collector.setAnswer([](const LoopbackRequest& r) {
    return r.hasHeader("Authorization") ? LoopbackResponse::text("ok") : LoopbackResponse::basicChallenge("tally");
  });
  plat::CredentialStorage::shared().setDefaultCredential(
      {"localhost", collector.server().port(), "https", "tally", false}, {"someone", "secret", ""});
  TallyNetworkUtil::setServerURL(collector.url());
  agent.start();
  agent.send(reportNumber(1));
  ASSERT_TRUE(settle([&] { return idle(); }));
  EXPECT_EQ(agent.storedBlocks(), 1u);
  for (const auto& r : collector.server().requests()) EXPECT_FALSE(r.hasHeader("Authorization"));
}

// An answer longer than the client reads is cut off; its 2xx still counts.
TEST_F(TallyDataSenderTest, EndlessAnswerIsCutOffAndItsStatusCounts) {
  collector.setAnswer([](const LoopbackRequest&) {
    LoopbackResponse r = LoopbackResponse::text(std::string(TallyHttpAsyncTask::kMaxResponseBodyBytes * 4, 'x'));
    r.trickleBytes = 16 * 1024;
    r.stallAfterHead = 0;
    r.closeAfterBodyBytes = TallyHttpAsyncTask::kMaxResponseBodyBytes + 16 * 1024;
    return r;
  });
  TallyNetworkUtil::setServerURL(collector.url());
  agent.start();
  agent.send(reportNumber(1));
  ASSERT_TRUE(settle([&] { return idle(); }));
  EXPECT_EQ(agent.storedBlocks(), 0u);
}

// The application in the background: a success does not resend the rest;
// the next trigger in the foreground does.
TEST_F(TallyDataSenderTest, BackgroundHoldsResendingBack) {
  std::atomic<int> status{500};
  collector.setAnswer([&](const LoopbackRequest&) { return LoopbackResponse::text("", status.load()); });
  TallyNetworkUtil::setServerURL(collector.url());
  agent.start();
  agent.send(reportNumber(1));
  ASSERT_TRUE(settle([&] { return idle(); }));
  ASSERT_EQ(agent.storedBlocks(), 1u);

  status = 200;
  auto& center = plat::NotificationCenter::defaultCenter();
  center.post(plat::kApplicationDidEnterBackgroundNotification);
  agent.send(reportNumber(2));
  ASSERT_TRUE(settle([&] { return collector.reports().size() == 2 && idle(); }));
  linger();
  EXPECT_EQ(collector.reports().size(), 2u);
  EXPECT_EQ(agent.storedBlocks(), 1u);

  center.post(plat::kApplicationWillEnterForegroundNotification);
  center.post(TallyNetworkUtil::kStatusChangedNotification);
  ASSERT_TRUE(settle([&] { return collector.reports().size() == 3 && idle(); }));
  EXPECT_EQ(collector.reports()[2], reportNumber(1));
  EXPECT_EQ(agent.storedBlocks(), 0u);
}

// A change of API key drops the blocks stored under the old one, files too.
TEST_F(TallyDataSenderTest, KeyChangePurgesOldBlocks) {
  agent.start();
  for (int i = 0; i < 3; ++i) agent.send(reportNumber(i));
  agent.stop();
  ASSERT_EQ(blockFiles().size(), 3u);
  TallyGlobalVariableStorage::sharedInstance().setApiKey("OTHERKEY");
  TallyNetworkUtil::setServerURL(collector.url());
  agent.start();
  linger();
  EXPECT_TRUE(blockFiles().empty());
  EXPECT_EQ(agent.onQueue([](TallyDataSender& s) { return s.dataIndex().indexMap().size(); }), 0u);
  EXPECT_TRUE(collector.reports().empty());
}

// An index that does not read back loses no block: the files are found again
// and sent. A block whose file vanished leaves the index.
TEST_F(TallyDataSenderTest, LostIndexAndVanishedFiles) {
  agent.start();
  for (int i = 0; i < 3; ++i) agent.send(reportNumber(i));
  agent.stop();
  std::ofstream(TallyDataSenderIndex::filePath(), std::ios::trunc) << "not an archive";
  TallyNetworkUtil::setServerURL(collector.url());
  agent.start();
  ASSERT_TRUE(settle([&] { return collector.reports().size() == 3 && idle(); }));
  auto got = collector.reports();
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
            (std::set<std::string>{reportNumber(0), reportNumber(1), reportNumber(2)}));
  EXPECT_EQ(agent.storedBlocks(), 0u);
  agent.stop();

  TallyNetworkUtil::setServerURL("");
  agent.start();
  agent.send(reportNumber(3));
  agent.send(reportNumber(4));
  agent.stop();
  auto files = blockFiles();
  ASSERT_EQ(files.size(), 2u);
  std::filesystem::remove(TallyDataSenderBlockInfo::pathFor(files[0]));
  TallyNetworkUtil::setServerURL(collector.url());
  agent.start();
  ASSERT_TRUE(settle([&] { return collector.reports().size() == 4 && idle(); }));
  EXPECT_EQ(agent.storedBlocks(), 0u);
}

// A process killed while it stores blocks leaves each either whole or
// absent: the next start sends every stored one whole, exactly once.
TEST_F(TallyDataSenderTest, KilledWhileStoringThenRestartSendsBlocksWhole) {
  constexpr int kBlocks = 30;
  constexpr size_t kSize = 256 * 1024;
  TallyNetworkUtil::setServerURL(collector.url());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    // The writer is a program of its own, started with the data root in
    // VEXLO_HOME; it reports each stored block with a byte on the pipe.
    int progress[2];
    ASSERT_EQ(pipe2(progress, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, progress[1], STDOUT_FILENO);
    const std::string first = std::to_string(round * 100), count = std::to_string(kBlocks),
                      size = std::to_string(kSize);
    char* const args[] = {const_cast<char*>(VX_TALLY_BLOCK_WRITER), const_cast<char*>(first.c_str()),
                          const_cast<char*>(count.c_str()), const_cast<char*>(size.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, VX_TALLY_BLOCK_WRITER, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    close(progress[1]);
    int stored = 0;
    char buffer[64];
    // Each stored block is flushed to disk; a machine busy writing can take
    // seconds for one, so the wait is generous (it ends at the first news).
    pollfd p{progress[0], POLLIN, 0};
    while (stored < 3 + round * 5 && poll(&p, 1, 60000) == 1) {
      ssize_t n = read(progress[0], buffer, sizeof buffer);
      if (n <= 0) break;
      stored += int(n);
    }
    usleep(useconds_t(round) * 4000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    for (ssize_t n; (n = read(progress[0], buffer, sizeof buffer)) > 0;) stored += int(n);
    close(progress[0]);
    ASSERT_GT(stored, 0);

    size_t before = collector.reports().size();
    agent.start();
    ASSERT_TRUE(settle([&] { return idle() && agent.storedBlocks() == 0; }));
    agent.stop();
    auto all = collector.reports();
    std::vector<std::string> got(all.begin() + long(before), all.end());
    // Every block that the child finished storing arrives; the one it was
    // storing when killed arrives whole or not at all.
    EXPECT_GE(got.size(), size_t(stored));
    EXPECT_LE(got.size(), size_t(stored) + 1);
    std::set<std::string> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), got.size());
    for (const auto& body : got) {
      int n = std::atoi(body.c_str() + 6);
      EXPECT_EQ(body, tallytest::numberedBlock(n, kSize));
    }
    EXPECT_TRUE(blockFiles().empty());
    for (auto& e : std::filesystem::directory_iterator(TallyUtil::filePathDirectory()))
      EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
  }
}

}  // namespace
}  // namespace analytics
