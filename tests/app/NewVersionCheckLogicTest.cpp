#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "WaitingLookup.h"
#include "app/VXNewVersionCheck.h"
#include "platform/store/UserDefaults.h"
#include "support/TestEnvironment.h"

namespace {

class StubLookup final : public store::ReleaseNotesLookup {
 public:
  StubLookup(std::string version, std::string notes, bool fails)
      : version_(std::move(version)), notes_(std::move(notes)), fails_(fails) {}
  std::optional<plat::Error> error() const override {
    if (fails_) return plat::Error("VXReleaseNotes", -1);
    return std::nullopt;
  }
  std::string version() const override { return version_; }
  std::string releaseNotesText() const override { return notes_; }

 private:
  std::string version_, notes_;
  bool fails_;
};

struct CheckRun {
  int lookups = 0;
  std::vector<std::string> alerts;
};

class NewVersionCheckTest : public vxtest::VexloTest {
 protected:
  // Runs one check against a store answering `version` (or failing) and
  // delivers whatever it posts to the main loop.
  CheckRun check(const std::string& version, bool fails = false, const std::string& notes = "Faster.") {
    CheckRun run;
    auto checker = std::make_shared<app::VXNewVersionCheck>(
        "123456",
        [&](const std::string& appId) {
          EXPECT_EQ(appId, "123456");
          ++run.lookups;
          return std::make_shared<StubLookup>(version, notes, fails);
        },
        [&](const std::string& text) { run.alerts.push_back(text); });
    checker->checkNewUpdates();
    checker->waitUntilFinished();
    while (loop().runOnce()) {
    }
    return run;
  }
  plat::UserDefaults& defaults() { return plat::UserDefaults::standard(); }
  double wallNow() { return loop().clock().wallNow(); }
};

TEST(VersionOrder, IsPlainCaseFoldedCharacterOrder) {
  struct Case {
    const char* fetched;
    const char* previous;
    bool after;
  } cases[] = {
      {"1.1", "1.0", true},   {"1.0", "1.0", false}, {"1.0", "1.1", false},
      {"1.10", "1.9", false},  // string order, not numeric
      {"2.0", "1.10", true},  {"1.0.1", "1.0", true}, {"1.0B", "1.0a", true},
      {"1.0A", "1.0a", false},  // case folded: equal
      {"", "1.0", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::VXNewVersionCheck::ordersAfter(c.fetched, c.previous), c.after) << c.fetched << " vs " << c.previous;
}

TEST_F(NewVersionCheckTest, FirstLaunchWithSameVersionWritesDefaultsWithoutAlert) {
  // The bundle's short version is "1.0".
  CheckRun run = check("1.0");
  EXPECT_EQ(run.lookups, 1);
  EXPECT_TRUE(run.alerts.empty());
  ASSERT_TRUE(defaults().dateForKey(app::kCheckVersionDateKey));
  EXPECT_DOUBLE_EQ(defaults().dateForKey(app::kCheckVersionDateKey)->secondsSince1970, wallNow());
  EXPECT_EQ(defaults().stringForKey(app::kCheckVersionKey).value_or(""), "1.0");

  // No lookup for the next 172800 s; one as soon as they have passed.
  loop().advance(172799);
  EXPECT_EQ(check("1.0").lookups, 0);
  loop().advance(1);
  EXPECT_EQ(check("1.0").lookups, 1);
}

TEST_F(NewVersionCheckTest, NewerVersionAlertsOnceWithNotes) {
  CheckRun run = check("1.1", false, "New poses.");
  ASSERT_EQ(run.alerts.size(), 1u);
  EXPECT_EQ(run.alerts[0], "New version 1.1 is available. Vexlo brings new features as follows.\nNew poses.");
  EXPECT_EQ(defaults().stringForKey(app::kCheckVersionKey).value_or(""), "1.1");

  // Later checks compare with the stored version: the same store version
  // shows nothing again.
  loop().advance(app::kCheckVersionInterval);
  EXPECT_TRUE(check("1.1").alerts.empty());
}

TEST_F(NewVersionCheckTest, ComparesWithStoredVersionNotNumerically) {
  defaults().setObject("1.9", app::kCheckVersionKey);
  CheckRun run = check("1.10");
  EXPECT_TRUE(run.alerts.empty());  // "1.10" orders before "1.9"
  EXPECT_EQ(defaults().stringForKey(app::kCheckVersionKey).value_or(""), "1.10");
}

TEST_F(NewVersionCheckTest, EmptyStoredVersionFallsBackToBundleVersion) {
  defaults().setObject("", app::kCheckVersionKey);
  EXPECT_TRUE(check("1.0").alerts.empty());
  loop().advance(app::kCheckVersionInterval);
  defaults().setObject("", app::kCheckVersionKey);
  EXPECT_EQ(check("1.2").alerts.size(), 1u);
}

TEST_F(NewVersionCheckTest, FailedOrEmptyLookupWritesNothingAndRetries) {
  for (bool fails : {true, false}) {
    CheckRun run = check(fails ? "9.9" : "", fails);
    EXPECT_EQ(run.lookups, 1);
    EXPECT_TRUE(run.alerts.empty());
    EXPECT_FALSE(defaults().dateForKey(app::kCheckVersionDateKey));
    EXPECT_FALSE(defaults().stringForKey(app::kCheckVersionKey));
  }
  EXPECT_EQ(check("1.0").lookups, 1);  // tried again at once
}

// Released on the main thread while its lookup still runs: the release
// waits for the lookup, and the message the lookup finds is not delivered.
TEST_F(NewVersionCheckTest, CheckReleasedWhileItsLookupRunsNeverCallsBack) {
  // Finishes only once its check is on its way out (or after 5 s).
  class LookupOutlivingItsCheck final : public store::ReleaseNotesLookup {
   public:
    explicit LookupOutlivingItsCheck(std::weak_ptr<app::VXNewVersionCheck> check) : check_(std::move(check)) {}
    std::optional<plat::Error> error() const override { return std::nullopt; }
    std::string version() const override { return "9.9"; }
    std::string releaseNotesText() const override { return "Too late."; }
    bool sawRelease = false;

   protected:
    void main() override {
      for (int i = 0; i < 500 && !check_.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      sawRelease = check_.expired();
    }

   private:
    std::weak_ptr<app::VXNewVersionCheck> check_;
  };
  std::weak_ptr<app::VXNewVersionCheck> watch;
  std::shared_ptr<LookupOutlivingItsCheck> lookup;
  int alerts = 0;
  auto checker = std::make_shared<app::VXNewVersionCheck>(
      "1",
      [&](const std::string&) {
        lookup = std::make_shared<LookupOutlivingItsCheck>(watch);
        return lookup;
      },
      [&](const std::string&) { ++alerts; });
  watch = checker;
  ASSERT_TRUE(checker->checkNewUpdates());
  checker.reset();
  EXPECT_TRUE(lookup->isFinished());
  EXPECT_TRUE(lookup->sawRelease);
  while (loop().runOnce()) {
  }
  EXPECT_EQ(alerts, 0);
}

// The program's end cancels a lookup that waits for its server and then
// waits for it: the lookup hears the cancel and ends.
TEST_F(NewVersionCheckTest, CancelEndsALookupThatWaits) {
  auto lookup = std::make_shared<apptest::WaitingLookup>();
  app::VXNewVersionCheck checker("1", [&](const std::string&) { return lookup; }, nullptr);
  ASSERT_TRUE(checker.checkNewUpdates());
  while (!lookup->started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  checker.cancel();
  checker.waitUntilFinished();
  EXPECT_TRUE(lookup->sawCancel);
}

TEST_F(NewVersionCheckTest, UnwiredLookupDoesNothing) {
  auto checker = std::make_shared<app::VXNewVersionCheck>("1", nullptr, nullptr);
  EXPECT_FALSE(checker->checkNewUpdates());
  EXPECT_FALSE(defaults().dateForKey(app::kCheckVersionDateKey));
}

}  // namespace
