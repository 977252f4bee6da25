/*
 * Checks the fixed limits in TallyLimits and the process-wide settings object from
 * TallyGlobalVariableStorage. It covers the values a fresh object starts with, how the API key,
 * push token and app version are normalised on the way in, and that cleanup() replaces the shared
 * object. Every case reads the object through sharedInstance(), so settings written in one case
 * would leak into the next unless the fixture's destructor resets them.
 */
#include "analytics/TallyGlobalVariableStorage.h"

#include <gtest/gtest.h>

#include "analytics/TallyLimits.h"
#include "analytics/TallyUtil.h"
#include "platform/store/Bundle.h"
#include "support/TestEnvironment.h"

namespace analytics {
namespace {

class TallySettingsTest : public vxtest::VexloTest {
 protected:
  // Resets the three pieces of global state a case may change: the storage singleton, the log
  // level raised by the key case, and the saved-session cap lowered by LimitsTable.
  ~TallySettingsTest() override {
    TallyGlobalVariableStorage::cleanup();
    TallyUtil::setLogLevel(TallyLimits::kDefaultLogLevel);
    TallyLimits::setMaxSessionsSaved(TallyLimits::kDefaultMaxSessionsSaved);
  }
};

TEST_F(TallySettingsTest, LimitsTable) {
  EXPECT_EQ(TallyLimits::kMaxEventParameters, 10);
  EXPECT_EQ(TallyLimits::kMaxEventNamesPerSession, 100);
  EXPECT_EQ(TallyLimits::kMaxEventsPerSession, 1000);
  EXPECT_EQ(TallyLimits::kMaxErrorsPerSession, 10);
  EXPECT_EQ(TallyLimits::maxSessionsSaved(), 50);
  EXPECT_EQ(TallyLimits::kDefaultLogLevel, 1);
  // Only the saved-session cap has a setter here; the destructor puts it back to
  // kDefaultMaxSessionsSaved so that later cases still see 50.
  TallyLimits::setMaxSessionsSaved(3);
  EXPECT_EQ(TallyLimits::maxSessionsSaved(), 3);
}

TEST_F(TallySettingsTest, InitialValues) {
  auto& s = TallyGlobalVariableStorage::sharedInstance();
  EXPECT_TRUE(s.udidEnabled());
  EXPECT_EQ(s.pauseSecondsBeforeStartingNewSession(), 10);
  EXPECT_TRUE(s.sessionReportsOnCloseEnabled());
  EXPECT_TRUE(s.sessionReportsOnPauseEnabled());
  EXPECT_FALSE(s.backgroundSessionEnabled());
  EXPECT_FALSE(s.crashReportingEnabled());
  EXPECT_TRUE(s.eventLoggingEnabled());
  // The age uses -1 for "not set" instead of the empty optionals that the other unset fields below
  // use.
  EXPECT_EQ(s.age(), -1);
  EXPECT_TRUE(s.launchOptions().empty());
  EXPECT_TRUE(s.macAddressEnabled());
  EXPECT_FALSE(s.apiKey().has_value());
  EXPECT_FALSE(s.pushToken().has_value());
  EXPECT_FALSE(s.savedResponseUrl().has_value());
  EXPECT_FALSE(s.pauseTime().has_value());
  EXPECT_FALSE(s.lastPageViewDate().has_value());
  EXPECT_FALSE(s.userID().has_value());
  EXPECT_FALSE(s.gender().has_value());
  EXPECT_FALSE(s.startSessionCalled());
  EXPECT_TRUE(s.location().isNull());
  EXPECT_EQ(s.tallyCrashReporter(), nullptr);
}

TEST_F(TallySettingsTest, AppVersionIsTheBuildVersionUntilSet) {
  auto& s = TallyGlobalVariableStorage::sharedInstance();
  // With no app version set, appVersion() falls back to the main bundle's CFBundleVersion, so the
  // case needs a non-empty build version to prove anything.
  std::string build = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion").asString();
  ASSERT_FALSE(build.empty());
  EXPECT_EQ(s.appVersion(), build);
  s.setAppVersion("2.5");
  EXPECT_EQ(s.appVersion(), "2.5");
}

TEST_F(TallySettingsTest, KeyLosesEveryBlankAndIsNeverLogged) {
  TallyUtil::setLogLevel(2);
  plat::LogCapture log;
  auto& s = TallyGlobalVariableStorage::sharedInstance();
  // Every blank is dropped, inside the key as well as at its ends, so "  AB CD  EF " becomes
  // "ABCDEF".
  s.setApiKey("  AB CD  EF ");
  EXPECT_EQ(s.apiKey(), "ABCDEF");
  // At level 2 the trim message is printed, but the loop below checks that no captured line
  // contains the trimmed key itself.
  EXPECT_TRUE(log.contains("Tally: Trim white space and use apiKey["));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("ABCDEF"), std::string::npos) << line;
}

TEST_F(TallySettingsTest, PushTokenKeepsItsHexDigitsAlone) {
  auto& s = TallyGlobalVariableStorage::sharedInstance();
  // The angle brackets and the spaces between groups are removed, leaving only the 24 hex digits
  // in their original order.
  s.setPushToken("<0a1b2c3d 4e5f6a7b 8c9d0e1f>");
  EXPECT_EQ(s.pushToken(), "0a1b2c3d4e5f6a7b8c9d0e1f");
}

TEST_F(TallySettingsTest, CleanupGivesAFreshObjectWithInitialValues) {
  auto& s = TallyGlobalVariableStorage::sharedInstance();
  s.setStartSessionCalled(true);
  s.setAge(33);
  s.addLaunchOption("url", plat::Array{"vexlo://x"});
  TallyGlobalVariableStorage::cleanup();
  auto& fresh = TallyGlobalVariableStorage::sharedInstance();
  EXPECT_FALSE(fresh.startSessionCalled());
  EXPECT_EQ(fresh.age(), -1);
  EXPECT_TRUE(fresh.launchOptions().empty());
}

}  // namespace
}  // namespace analytics
