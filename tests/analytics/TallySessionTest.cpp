#include "analytics/TallySession.h"

#include <gtest/gtest.h>

#include "analytics/TallyAutoIncrement.h"
#include "analytics/TallyDataSender.h"
#include "analytics/TallyError.h"
#include "analytics/TallyEvent.h"
#include "analytics/TallyGlobalVariableStorage.h"
#include "analytics/TallyLimits.h"
#include "analytics/TallyNetworkUtil.h"
#include "platform/core/CalendarTime.h"
#include "platform/core/RunLoop.h"
#include "support/TestEnvironment.h"
#include "TallyCollector.h"

namespace analytics {
namespace {

// The record on its own, on the test's thread, with the virtual clock of the
// main loop as its "now".
class TallySessionTest : public vxtest::VexloTest {
 protected:
  TallySessionTest() {
    TallyGlobalVariableStorage::sharedInstance().setApiKey("SESSIONKEY");
    TallyAutoIncrement::instance().resetAll();
  }
  ~TallySessionTest() override {
    agent.stop();
    TallyNetworkUtil::cleanup();
    TallyGlobalVariableStorage::cleanup();
    TallyLimits::setMaxSessionsSaved(TallyLimits::kDefaultMaxSessionsSaved);
  }
  plat::Date now() { return plat::Date{loop().clock().wallNow()}; }
  std::shared_ptr<TallySession> fresh() { return TallySession::sessionWithApiKey("SESSIONKEY", now()); }
  static plat::Dictionary params(int n) {
    plat::Dictionary d;
    for (int i = 0; i < n; ++i) d["p" + std::to_string(i)] = i;
    return d;
  }
  tallytest::TallyAgentQueue agent;
};

TEST_F(TallySessionTest, EventLimits) {
  auto s = fresh();
  s->recordEvent("ten", params(10));
  EXPECT_TRUE(s->eventLogComplete());
  s->recordEvent("eleven", params(11));
  EXPECT_FALSE(s->eventLogComplete());
  EXPECT_EQ(s->eventCounts().count("eleven"), 0u);
  s->recordEvent("", std::nullopt);
  EXPECT_EQ(s->eventLog().size(), 1u);

  auto names = fresh();
  for (int i = 0; i < 100; ++i) names->recordEvent("name" + std::to_string(i), std::nullopt);
  EXPECT_TRUE(names->eventLogComplete());
  names->recordEvent("name100", std::nullopt);
  EXPECT_FALSE(names->eventLogComplete());
  EXPECT_EQ(names->eventCounts().count("name100"), 0u);
  names->recordEvent("name0", std::nullopt);
  EXPECT_EQ(names->eventCounts().at("name0"), 2);

  auto many = fresh();
  for (int i = 0; i < 1001; ++i) many->recordEvent("same", std::nullopt);
  EXPECT_EQ(many->eventCounts().at("same"), 1001);
  EXPECT_EQ(many->eventLog().size(), 1000u);
  EXPECT_FALSE(many->eventLogComplete());

  auto errors = fresh();
  errors->setCrashReportingEnabled(true);
  for (int i = 0; i < 11; ++i) errors->recordError("id", "message", static_cast<const plat::Exception*>(nullptr), plat::Data(std::string("live")));
  EXPECT_EQ(errors->totalErrorCount(), 11);
  ASSERT_EQ(errors->errors().size(), 10u);
  EXPECT_EQ(errors->errors()[0]->exceptionString(), "nil");
  EXPECT_EQ(errors->errors()[0]->reportData().str(), "live");
}

TEST_F(TallySessionTest, PageViewsAreSpacedBeyondAThirdOfASecond) {
  auto s = fresh();
  s->maybeIncrementPageView();
  loop().advance(0.2);
  s->maybeIncrementPageView();
  EXPECT_EQ(s->pageViewCount(), 1);
  loop().advance(0.31);
  s->maybeIncrementPageView();
  EXPECT_EQ(s->pageViewCount(), 2);
  loop().advance(0.3);
  s->maybeIncrementPageView();
  EXPECT_EQ(s->pageViewCount(), 2);
}

// Pauses longer than 24.8 days (2^31 ms) still add up.
TEST_F(TallySessionTest, PauseLengthsAreSixtyFourBit) {
  auto s = fresh();
  s->pauseSession();
  s->recordEvent("while paused", std::nullopt);
  EXPECT_EQ(s->pendingEventLog().size(), 1u);
  loop().advance(30 * 86400.0);
  s->resumeSession();
  EXPECT_EQ(s->totalPauseIntervalMillis(), int64_t(30) * 86400 * 1000);
  EXPECT_EQ(s->eventLog().size(), 1u);
  EXPECT_FALSE(s->isPaused());
}

TEST_F(TallySessionTest, ArchiveRoundTripAndVersions) {
  auto s = fresh();
  s->recordEvent("Take Photo", plat::Dictionary{{"FilterColor", "warm"}}, true);
  s->setLatitude(52.123987, -0.0009, 10, 20);
  s->setGenderAsString("f");
  EXPECT_DOUBLE_EQ(s->latitude(), 52.123);
  EXPECT_DOUBLE_EQ(s->longitude(), 0);
  plat::Value archive = s->archive();
  auto back = TallySession::fromArchive(archive);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)->eventLog().size(), 1u);
  EXPECT_EQ((*back)->gender(), 0);
  EXPECT_EQ((*back)->startTime(), s->startTime());

  plat::Value three = archive;
  three.dictionary()["serializationVersion"] = 3;
  EXPECT_FALSE(TallySession::fromArchive(three));
  plat::Value none = archive;
  none.dictionary().erase("serializationVersion");
  EXPECT_TRUE(TallySession::fromArchive(none));
}

// A session is reported once: ending with reports on close sends it and does
// not keep it for the next report. The saved list is emptied only once the
// report is stored, and an empty pause never wipes it.
TEST_F(TallySessionTest, SessionsAreReportedOnceAndSavedOnesAreNeverWiped) {
  auto s = fresh();
  s->setSessionReportsOnPauseEnabled(true);
  TallySession::setSavedSessions({Bytes{1, 2, 3}});

  // No upload queue yet: nothing can be stored, so nothing is forgotten.
  s->pauseSession();
  EXPECT_EQ(TallySession::savedSessions().size(), 1u);
  s->archiveSession();
  auto saved = TallySession::savedSessions();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], (Bytes{1, 2, 3}));

  agent.start();
  auto ending = fresh();
  agent.queue().sync([&] { ending->endSession(); });
  EXPECT_TRUE(TallySession::savedSessions().empty());
  EXPECT_EQ(agent.storedBlocks(), 1u);

  auto next = fresh();
  agent.queue().sync([&] { next->sendSessionsToServerForCreateSession(); });
  EXPECT_TRUE(TallySession::savedSessions().empty());
}

TEST_F(TallySessionTest, SavedSessionsKeepTheNewestFifty) {
  std::vector<Bytes> many;
  for (int i = 0; i < 50; ++i) many.push_back(Bytes{uint8_t(i)});
  TallySession::setSavedSessions(many);
  auto s = fresh();
  s->setSessionReportsOnCloseEnabled(false);
  s->endSession();
  auto saved = TallySession::savedSessions();
  ASSERT_EQ(saved.size(), 50u);
  EXPECT_EQ(saved.front(), Bytes{1});
  EXPECT_GT(saved.back().size(), 1u);
}

// An age is a birth year counted back from today's; a clock past the
// calendar counts back from the calendar's last year.
TEST_F(TallySessionTest, AnAgeSetWhenTheClockIsPastTheCalendarCountsFromItsLastYear) {
  auto s = fresh();
  loop().advance(1e300);
  s->setAgeInYears(30);
  ASSERT_TRUE(s->age());
  // The calendar's last second is the first hours of 10000 east of Greenwich.
  const int birthYear = plat::localCalendar(s->age()->secondsSince1970).tm_year + 1900;
  EXPECT_TRUE(birthYear == 9969 || birthYear == 9970) << birthYear;
}

}  // namespace
}  // namespace analytics
