#include "analytics/Tally.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "analytics/AnalyticsEvents.h"
#include "analytics/TallyDataSender.h"
#include "analytics/TallyDataSenderBlockInfo.h"
#include "analytics/TallyDataSenderIndex.h"
#include "analytics/TallyEvent.h"
#include "analytics/TallyGlobalVariableStorage.h"
#include "analytics/TallyImpl.h"
#include "analytics/TallyLimits.h"
#include "analytics/TallySession.h"
#include "analytics/TallyUtil.h"
#include "analytics/crash/TallyCrashReporter.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"
#include "TallyCollector.h"

namespace analytics {
namespace {

constexpr const char* kKey = "AGENTKEY0123456789AB";

// The bytes of every block stored for the current key, oldest first.
std::vector<std::string> storedReports() {
  std::vector<std::string> reports;
  auto impl = TallyImpl::instance();
  impl->queue().sync([&] {
    auto sender = TallyDataSender::instance();
    auto key = TallyDataSender::dataKey();
    if (!sender || !key) return;
    for (const auto& block : sender->dataIndex().notSentBlocksForDataKey(*key))
      if (auto data = block->data()) reports.emplace_back(data->begin(), data->end());
  });
  return reports;
}

size_t occurrences(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

class TallyAgentTest : public vxtest::VexloTest {
 protected:
  ~TallyAgentTest() override { Tally::shutdown(); }
  void post(const char* name) { plat::NotificationCenter::defaultCenter().post(name); }
  void settle() { TallyImpl::instance()->queue().drain(); }
  std::shared_ptr<TallySession> live() {
    std::shared_ptr<TallySession> s;
    auto impl = TallyImpl::instance();
    impl->queue().sync([&] { s = impl->sessionOnQueue(); });
    return s;
  }
};

// The default empty key starts nothing: no session, nothing stored, events
// dropped.
TEST_F(TallyAgentTest, EmptyKeyRecordsNothing) {
  Tally::startSession("");
  analyticsEvents()->logEvent("Take Photo");
  EXPECT_FALSE(plat::fileExists(TallySession::currentSessionFilePath()));
  EXPECT_FALSE(plat::fileExists(TallyDataSenderIndex::filePath()));
}

// Events the screens log reach the session, and the session's report is
// stored as a block when the application terminates.
TEST_F(TallyAgentTest, ScreenEventsReachAStoredBlock) {
  TallyUtil::setLogLevel(2);
  plat::LogCapture log;
  Tally::startSession(kKey);
  Tally::startSession("ANOTHERKEY");
  EXPECT_TRUE(Tally::isRunning());
  EXPECT_EQ(TallyGlobalVariableStorage::sharedInstance().apiKey(), kKey);
  analyticsEvents()->logEvent("Take Photo", plat::Dictionary{{"FilterColor", "warm"}});
  plat::Error failure("VXTestDomain", 7);
  analyticsEvents()->logError("Save", "could not save", &failure);
  post(plat::kApplicationWillTerminateNotification);
  auto reports = storedReports();
  ASSERT_FALSE(reports.empty());
  const std::string& last = reports.back();
  // The name is counted and logged.
  EXPECT_EQ(occurrences(last, "Take Photo"), 2u);
  EXPECT_EQ(occurrences(last, "FilterColor"), 1u);
  EXPECT_EQ(occurrences(last, "could not save"), 1u);
  EXPECT_EQ(occurrences(last, kKey), 1u);
  EXPECT_TRUE(TallySession::savedSessions().empty());
  // The key is a secret: the trace gives its length only.
  EXPECT_TRUE(log.contains("apiKey[<20 characters>]"));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
  TallyUtil::setLogLevel(TallyLimits::kDefaultLogLevel);
  Tally::shutdown();
  EXPECT_FALSE(Tally::isRunning());
}

// Resigning active pauses; becoming active within the continue interval
// (10 s) resumes, beyond it starts a new session. An event logged after the
// application began to return goes to the new session, one logged in the
// background stays with the old.
TEST_F(TallyAgentTest, ContinueIntervalAndBackgroundEvents) {
  Tally::setSessionReportsOnPauseEnabled(false);
  Tally::startSession(kKey);
  auto first = live();
  post(plat::kApplicationWillResignActiveNotification);
  loop().advance(10.0);
  post(plat::kApplicationWillEnterForegroundNotification);
  post(plat::kApplicationDidBecomeActiveNotification);
  settle();
  EXPECT_EQ(live(), first);
  EXPECT_FALSE(first->isPaused());

  post(plat::kApplicationWillResignActiveNotification);
  settle();
  Tally::logEvent("in background");
  settle();
  loop().advance(5.0);
  post(plat::kApplicationWillEnterForegroundNotification);
  settle();
  loop().advance(5.001);
  Tally::logEvent("returning");
  settle();
  post(plat::kApplicationDidBecomeActiveNotification);
  settle();
  auto second = live();
  ASSERT_NE(second, first);
  ASSERT_EQ(second->eventLog().size(), 1u);
  EXPECT_EQ(second->eventLog()[0]->name(), "returning");
  EXPECT_EQ(second->eventLog()[0]->eventLogId(), 1);
  auto reports = storedReports();
  ASSERT_FALSE(reports.empty());
  const std::string& old = reports.back();
  EXPECT_EQ(occurrences(old, "in background"), 2u);
  EXPECT_EQ(occurrences(old, "returning"), 0u);
}

// Resigning active with background sessions on neither pauses nor stores a
// pause time.
TEST_F(TallyAgentTest, BackgroundSessionsRunOn) {
  Tally::setBackgroundSessionEnabled(true);
  Tally::startSession(kKey);
  post(plat::kApplicationWillResignActiveNotification);
  settle();
  EXPECT_FALSE(live()->isPaused());
  EXPECT_FALSE(TallyGlobalVariableStorage::sharedInstance().pauseTime());
}

// A delegate that records what it is told, to see the proxy pass it on.
class RecordingNavigationDelegate final : public plat::NavigationControllerDelegate {
 public:
  void willShowViewController(plat::NavigationController&, plat::ViewController&, bool) override { ++willShow; }
  void didShowViewController(plat::NavigationController&, plat::ViewController&, bool) override { ++didShow; }
  int willShow = 0, didShow = 0;
};

// Shown screens of a navigation controller count as page views, more than
// 0.3 s apart; the controller's own delegate still hears everything, and a
// screen that is no navigation controller gets no proxy.
TEST_F(TallyAgentTest, NavigationPageViews) {
  Tally::startSession(kKey);
  auto navigation = std::make_shared<plat::NavigationController>(std::make_shared<plat::ViewController>());
  navigation->view();
  auto own = std::make_shared<RecordingNavigationDelegate>();
  navigation->setDelegate(own);
  plat::ViewController plain;
  Tally::logAllPageViews(plain);
  Tally::logAllPageViews(*navigation);
  Tally::logAllPageViews(*navigation);  // two proxies: one shown screen still counts once
  EXPECT_NE(navigation->delegate(), own);

  // The agent counts on its queue, at the time it gets there.
  navigation->pushViewController(std::make_shared<plat::ViewController>(), false);
  settle();
  loop().advance(0.31);
  navigation->pushViewController(std::make_shared<plat::ViewController>(), false);
  settle();
  loop().advance(0.1);
  navigation->popViewController(false);
  settle();
  EXPECT_EQ(own->willShow, 3);
  EXPECT_EQ(own->didShow, 3);
  EXPECT_EQ(TallyImpl::instance()->pageViewCount(), 2);
}

// --- The previous run's crash ----------------------------------------------

// Where a child run is killed: while it writes the saved sessions that
// take the crash in, or after its report is stored and the saved list
// emptied, before the crash is purged.
enum class KillPoint { None, WhileSavingTheCrash, BeforeThePurge };

KillPoint gKillPoint = KillPoint::None;
bool gIndexSaved = false, gSavedListEmptied = false;

std::string pathOf(int fd) {
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, size_t(n)) : std::string();
}

int killingSync(int fd) {
  std::string path = pathOf(fd);
  bool savedList = path.find(".tallyStored") != std::string::npos;
  if (gKillPoint == KillPoint::WhileSavingTheCrash && savedList) raise(SIGKILL);
  if (gKillPoint == KillPoint::BeforeThePurge) {
    if (path.find(".TallySenderIndex.info.tmp.") != std::string::npos) gIndexSaved = true;
    else if (gIndexSaved && savedList) gSavedListEmptied = true;
    else if (gSavedListEmptied && path.size() > 11 && path.compare(path.size() - 11, 11, "/TallyFiles") == 0)
      raise(SIGKILL);
  }
  return fsync(fd);
}

class TallyCrashPickupTest : public TallyAgentTest, public ::testing::WithParamInterface<KillPoint> {
 protected:
  // A run of the program as the test's child, in the test's data root: it
  // starts a session with crash reporting on and ends as `ending` says once
  // the agent's queue is idle. A crash reporter once armed stays for the
  // life of its process, so each run is a process of its own.
  enum class Ending { Crash, Exit };
  static void runTheProgram(Ending ending) {
    Tally::setCrashReportingEnabled(true);
    Tally::startSession(kKey);
    TallyImpl::instance()->queue().drain();
    if (ending == Ending::Crash) std::abort();
    _exit(0);  // as the process ends, with no shutdown of the agent
  }
};

// A crash in one run travels once, whole, in a report of the next: stored
// first, purged afterwards. A kill at either point between the steps
// neither loses it nor sends it twice.
TEST_P(TallyCrashPickupTest, CrashTravelsOnceInTheNextRunsReport) {
  if (vxtest::TestChild::is("crashing run")) runTheProgram(Ending::Crash);
  if (vxtest::TestChild::is("killed run")) {
    gKillPoint = GetParam();
    plat::setFileSyncFunction(&killingSync);
    runTheProgram(Ending::Exit);
  }
  if (vxtest::TestChild::is("next run")) runTheProgram(Ending::Exit);

  const auto crashed = vxtest::TestChild::start("crashing run").wait("the crashing run");
  ASSERT_EQ(crashed.signal, SIGABRT) << "the crashing run " << crashed;
  auto reporter = crash::TallyCrashReporter::withBundle(crash::TallyCrashReporterConfig(0, 3));
  ASSERT_TRUE(reporter->hasPendingCrashReport());
  auto crashLog = reporter->loadPendingCrashReportData();
  ASSERT_TRUE(crashLog);

  if (GetParam() != KillPoint::None) {
    const auto killed = vxtest::TestChild::start("killed run").wait("the run killed between the steps");
    ASSERT_EQ(killed.signal, SIGKILL) << "the run meant to be killed between the steps " << killed;
  }

  // The next start stores its report (no address is set); the reports are
  // read back here.
  const auto restarted = vxtest::TestChild::start("next run").wait("the next run");
  ASSERT_TRUE(restarted.passed()) << "the next run " << restarted;
  EXPECT_FALSE(reporter->hasPendingCrashReport());
  TallyGlobalVariableStorage::sharedInstance().setApiKey(kKey);
  auto index = TallyDataSenderIndex::instantiatedIndex(*TallyDataSender::dataKey());
  size_t copies = 0;
  for (const auto& block : index->notSentBlocksForDataKey(*TallyDataSender::dataKey())) {
    auto data = block->data();
    ASSERT_TRUE(data);
    copies += occurrences(std::string(data->begin(), data->end()), *crashLog);
  }
  EXPECT_EQ(copies, 1u);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, TallyCrashPickupTest,
                         ::testing::Values(KillPoint::None, KillPoint::WhileSavingTheCrash, KillPoint::BeforeThePurge));

}  // namespace
}  // namespace analytics
