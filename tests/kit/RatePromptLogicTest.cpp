/*
 * Tests the rating prompt's decision logic by driving a kit::RatePrompt with a fake reachability
 * source, a fake alert presenter and a recording delegate, all owned by the fixture and handed to
 * the prompt when it is built. Most tests count uses through use(), which queues a report, drains
 * the prompt's queue and runs the loop until idle, so any alert reaches the presenter before the
 * checks. Time passes only when a test advances the loop's clock, which ages the stored first-use
 * and reminder dates. Stored state is read back from the standard UserDefaults under the kit key
 * constants. The fixture installs a config of one day, three uses, no events and a two-day
 * reminder, and restores a default config when it is torn down.
 */
#include <gtest/gtest.h>

#include <thread>

#include "kit/RatePrompt.h"
#include "platform/core/Log.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "support/TestEnvironment.h"

namespace {

// Returns whatever answer holds and counts each read; the connectivity table below shows which
// flag combinations count as connected.
class FakeReachability final : public kit::RateReachability {
 public:
  // Setting this to std::nullopt makes flags() fail, which the prompt logs as an error and treats
  // as having no network.
  std::optional<kit::RateReachabilityFlags> answer = kit::RateReachabilityFlags{true, false, false};
  int reads = 0;
  std::optional<kit::RateReachabilityFlags> flags() override {
    ++reads;
    return answer;
  }
};

// Records every alert and opened address, keeps only the latest dismissal callback, and lets a
// test answer the alert with press().
class FakePresenter final : public kit::RateAlertPresenter {
 public:
  struct Shown {
    std::string title, message;
    std::vector<std::string> buttons;
  };
  // One entry per showAlert call, in order; tests use its size to tell whether another prompt
  // appeared.
  std::vector<Shown> shown;
  std::vector<std::string> opened;
  std::function<void(int)> onDismiss;
  bool visible = false;
  void showAlert(const std::string& t, const std::string& m, const std::vector<std::string>& b,
                 std::function<void(int)> cb) override {
    shown.push_back({t, m, b});
    // A later alert replaces this callback, so press() answers only the newest alert.
    onDismiss = std::move(cb);
    visible = true;
  }
  bool isAlertVisible() const override { return visible; }
  // Routes a programmatic dismissal through press(), so hideRatingAlert reaches the prompt's
  // callback just as a user's tap does; the bool is ignored.
  void dismissAlert(int index, bool) override { press(index); }
  bool openURL(const std::string& url) override {
    opened.push_back(url);
    // Every address reports success, so the rate path is never blocked by a failed open.
    return true;
  }
  // Clears visible before running the callback, so the prompt sees no alert on screen while it
  // handles the answer; an empty callback is skipped.
  void press(int index) {
    visible = false;
    if (onDismiss) onDismiss(index);
  }
};

// Logs each delegate callback as a short tag, so a test can compare the whole sequence of calls.
class RecordingDelegate final : public kit::RatePromptDelegate {
 public:
  std::vector<std::string> calls;
  void ratePromptDidDisplayAlert(kit::RatePrompt&) override { calls.push_back("display"); }
  void ratePromptDidDeclineToRate(kit::RatePrompt&) override { calls.push_back("decline"); }
  void ratePromptDidOptToRate(kit::RatePrompt&) override { calls.push_back("rate"); }
  void ratePromptDidOptToRemindLater(kit::RatePrompt&) override { calls.push_back("remind"); }
};

// One day in seconds, the unit that loop().advance and the stored dates use.
constexpr double kDay = 86400;

class RatePromptTest : public vxtest::VexloTest {
 protected:
  RatePromptTest() {
    // The start-up configuration of the application.
    kit::RatePromptConfig c;
    c.appId = "123456";
    c.daysUntilPrompt = 1.0;
    c.usesUntilPrompt = 3;
    c.significantEventsUntilPrompt = 0;
    c.timeBeforeReminding = 2.0;
    // The config is static and shared by every prompt, which is why the destructor puts a default
    // config back.
    kit::RatePrompt::setConfig(c);
    prompt.setDelegateInstance(delegate);
  }
  ~RatePromptTest() override { kit::RatePrompt::setConfig({}); }

  // Counts one use through the prompt's queue and delivers the alert, if any.
  void use(bool canPrompt = true) {
    // Passing canPrompt as false still counts the use but asks for no alert.
    prompt.reportUse(canPrompt);
    prompt.drain();
    // runOnce returns false once nothing is pending, so every alert posted by the drained report
    // has been shown before use() returns.
    while (loop().runOnce()) {
    }
  }
  plat::UserDefaults& defaults() { return plat::UserDefaults::standard(); }

  // Declared before prompt on purpose: members initialize in declaration order, and prompt's
  // initializer reads reach and presenter.
  std::shared_ptr<FakeReachability> reach = std::make_shared<FakeReachability>();
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  kit::RatePrompt prompt{reach, presenter};
};

// Three uses at time zero, then a day, then a fourth use: only the fourth use exceeds the
// three-use limit and comes after the one-day wait, so exactly one alert appears, with its buttons
// in the order decline, rate, remind.
TEST_F(RatePromptTest, PromptsOnFourthUseAfterOneDay) {
  for (int i = 0; i < 3; ++i) use();
  loop().advance(kDay);
  EXPECT_TRUE(presenter->shown.empty());  // three uses are not more than three
  use();
  ASSERT_EQ(presenter->shown.size(), 1u);
  EXPECT_EQ(presenter->shown[0].title, "Rate Vexlo");
  EXPECT_EQ(presenter->shown[0].buttons, (std::vector<std::string>{"No, Thanks", "Rate Vexlo", "Remind me later"}));
  EXPECT_NE(presenter->shown[0].message.find("If you enjoy using Vexlo,"), std::string::npos);
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"display"});
}

// Seven uses leave the count well over the limit, but at one second short of a day the age
// condition fails, so no alert appears; every use is still stored.
TEST_F(RatePromptTest, FourUsesWithinADayDoNotPrompt) {
  for (int i = 0; i < 6; ++i) use();
  loop().advance(kDay - 1);
  use();
  EXPECT_TRUE(presenter->shown.empty());
  EXPECT_EQ(defaults().integerForKey(kit::kRatePromptUseCount), 7);
}

// A failed flags read and an all-false read both suppress the alert without losing the use: 4 + 1
// + 1 gives the stored count of 6.
TEST_F(RatePromptTest, NoNetworkNoPromptButUseCounted) {
  for (int i = 0; i < 4; ++i) use();
  loop().advance(kDay);
  // Captures log output from here on, so the error line from the next use can be checked.
  plat::LogCapture log;
  reach->answer = std::nullopt;
  use();
  EXPECT_TRUE(log.contains("Error. Could not recover network reachability flags"));
  struct Case {
    kit::RateReachabilityFlags flags;
    bool connected;
  } cases[] = {
      {{false, false, false}, false},
      {{true, true, false}, false},   // reachable only after a connection is made
      {{true, false, false}, true},
      {{false, false, true}, true},   // a transient connection counts
  };
  for (const auto& c : cases) {
    reach->answer = c.flags;
    EXPECT_EQ(prompt.connectedToNetwork(), c.connected);
  }
  reach->answer = kit::RateReachabilityFlags{false, false, false};
  use();
  EXPECT_TRUE(presenter->shown.empty());
  EXPECT_EQ(defaults().integerForKey(kit::kRatePromptUseCount), 6);
}

// The reminder date is stored when the fifth use's alert is answered; 2 days minus 10 s later the
// reminder still blocks, and at exactly 2 days it has expired, so a second alert appears.
TEST_F(RatePromptTest, RemindLaterWaitsTwoDays) {
  for (int i = 0; i < 4; ++i) use();
  loop().advance(kDay);
  use();
  ASSERT_EQ(presenter->shown.size(), 1u);
  presenter->press(int(kit::RatePrompt::AlertButton::RemindLater));
  EXPECT_EQ(delegate->calls.back(), "remind");
  loop().advance(2 * kDay - 10);
  use();
  EXPECT_EQ(presenter->shown.size(), 1u);
  loop().advance(10);
  use();
  EXPECT_EQ(presenter->shown.size(), 2u);
}

// The declined key holds the short version "1.0", while the current-version key holds "1" (see the
// next test); the decline still blocks a prompt 30 days later.
TEST_F(RatePromptTest, DeclineLastsForTheShortVersion) {
  for (int i = 0; i < 4; ++i) use();
  loop().advance(kDay);
  use();
  presenter->press(int(kit::RatePrompt::AlertButton::NoThanks));
  EXPECT_EQ(defaults().stringForKey(kit::kRatePromptDeclinedToRateVersion).value_or(""), "1.0");
  EXPECT_TRUE(prompt.userHasDeclinedToRateVersion());
  loop().advance(30 * kDay);
  use();
  EXPECT_EQ(presenter->shown.size(), 1u);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"display", "decline"}));
}

// Choosing rate marks the version as rated, opens one review address that ends with the configured
// appId, and stops all later prompts.
TEST_F(RatePromptTest, RateMarksVersionAndOpensReviewPage) {
  for (int i = 0; i < 4; ++i) use();
  loop().advance(kDay);
  use();
  presenter->press(int(kit::RatePrompt::AlertButton::Rate));
  EXPECT_TRUE(prompt.userHasRatedCurrentVersion());
  ASSERT_EQ(presenter->opened.size(), 1u);
  EXPECT_EQ(presenter->opened[0],
            "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id="
            "123456");
  EXPECT_EQ(delegate->calls.back(), "rate");
  use();
  EXPECT_EQ(presenter->shown.size(), 1u);
}

// Every stored key is seeded as if written by build "0"; the next use sees a different version,
// clears every counter and flag, stores the new version, counts this use as 1 and stamps the
// first-use date with the current wall time.
TEST_F(RatePromptTest, ANewBundleVersionResetsEveryCounter) {
  defaults().setObject("0", kit::kRatePromptCurrentVersion);  // an older build
  defaults().setInteger(40, kit::kRatePromptUseCount);
  defaults().setInteger(7, kit::kRatePromptSignificantEventCount);
  defaults().setBool(true, kit::kRatePromptRatedCurrentVersion);
  defaults().setObject("1.0", kit::kRatePromptDeclinedToRateVersion);
  defaults().setDouble(5, kit::kRatePromptReminderRequestDate);
  use();
  EXPECT_EQ(defaults().stringForKey(kit::kRatePromptCurrentVersion).value_or(""), "1");
  EXPECT_EQ(defaults().integerForKey(kit::kRatePromptUseCount), 1);
  EXPECT_EQ(defaults().integerForKey(kit::kRatePromptSignificantEventCount), 0);
  EXPECT_FALSE(defaults().boolForKey(kit::kRatePromptRatedCurrentVersion));
  EXPECT_EQ(defaults().stringForKey(kit::kRatePromptDeclinedToRateVersion).value_or("x"), "");
  EXPECT_EQ(defaults().doubleForKey(kit::kRatePromptReminderRequestDate), 0);
  EXPECT_DOUBLE_EQ(defaults().doubleForKey(kit::kRatePromptFirstUseDate), loop().clock().wallNow());

  // A significant event of a new version starts with no uses and no first-use date.
  defaults().setObject("0", kit::kRatePromptCurrentVersion);
  // A significant event also triggers the reset but counts no use, so the use count and first-use
  // date stay at zero while the event count becomes 1.
  prompt.reportSignificantEvent(false);
  prompt.drain();
  EXPECT_EQ(defaults().integerForKey(kit::kRatePromptUseCount), 0);
  EXPECT_EQ(defaults().integerForKey(kit::kRatePromptSignificantEventCount), 1);
  EXPECT_EQ(defaults().doubleForKey(kit::kRatePromptFirstUseDate), 0);
}

// Each case writes the stored state directly and asks ratingConditionsHaveBeenMet, with the clock
// held still so only the stored dates move.
TEST_F(RatePromptTest, ConditionsTable) {
  use();
  const double first = defaults().doubleForKey(kit::kRatePromptFirstUseDate);
  struct Case {
    const char* name;
    double age;  // seconds since first use
    int uses, events;
    double reminderAge;  // seconds since the reminder; <0: none
    bool rated, declined;
    bool met;
  } cases[] = {
      {"all met", kDay, 4, 0, -1, false, false, true},
      {"too young", kDay - 1, 4, 0, -1, false, false, false},
      {"three uses", kDay, 3, 0, -1, false, false, false},
      {"rated", kDay, 9, 0, -1, true, false, false},
      {"declined", kDay, 9, 0, -1, false, true, false},
      {"reminded recently", 9 * kDay, 9, 0, 2 * kDay - 1, false, false, false},
      {"reminder expired", 9 * kDay, 9, 0, 2 * kDay, false, false, true},
  };
  double t0 = loop().clock().wallNow();
  for (const auto& c : cases) {
    double now = t0;  // the clock stays; the stored dates move
    defaults().setDouble(now - c.age, kit::kRatePromptFirstUseDate);
    defaults().setInteger(c.uses, kit::kRatePromptUseCount);
    defaults().setInteger(c.events, kit::kRatePromptSignificantEventCount);
    // A reminder date of 0 means no reminder was requested.
    defaults().setDouble(c.reminderAge < 0 ? 0 : now - c.reminderAge, kit::kRatePromptReminderRequestDate);
    defaults().setBool(c.rated, kit::kRatePromptRatedCurrentVersion);
    // "1.0" matches the declined short version; an empty string means nothing has been declined.
    defaults().setObject(c.declined ? "1.0" : "", kit::kRatePromptDeclinedToRateVersion);
    EXPECT_EQ(prompt.ratingConditionsHaveBeenMet(), c.met) << c.name;
  }
  (void)first;
  // Debug mode meets them at once.
  kit::RatePrompt::setDebug(true);
  defaults().setInteger(0, kit::kRatePromptUseCount);
  EXPECT_TRUE(prompt.ratingConditionsHaveBeenMet());
}

// Eight threads each send 25 use reports and 25 event reports, so both stored counts must reach 8
// × 25 = 200.
TEST_F(RatePromptTest, ConcurrentReportsLoseNoCount) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([this] {
      for (int i = 0; i < 25; ++i) {
        // canPrompt is false so no alert is attempted from a worker thread.
        prompt.reportUse(false);
        prompt.reportSignificantEvent(false);
      }
    });
  for (auto& t : threads) t.join();
  // Drained only after every thread has joined, so all 400 queued reports are applied before the
  // counts are read.
  prompt.drain();
  EXPECT_EQ(defaults().integerForKey(kit::kRatePromptUseCount), 200);
  EXPECT_EQ(defaults().integerForKey(kit::kRatePromptSignificantEventCount), 200);
}

// hideRatingAlert dismisses through the presenter, so the callback does run, but the alert stays
// unanswered: the rated and declined flags remain false.
TEST_F(RatePromptTest, ResignActiveHidesVisibleAlertWithoutAnswer) {
  for (int i = 0; i < 4; ++i) use();
  loop().advance(kDay);
  use();
  ASSERT_TRUE(presenter->visible);
  prompt.hideRatingAlert();
  EXPECT_FALSE(presenter->visible);
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"display"});  // index -1 answers nothing
  EXPECT_FALSE(prompt.userHasRatedCurrentVersion());
  EXPECT_FALSE(prompt.userHasDeclinedToRateVersion());
}

}  // namespace

namespace {

// setServices gives the shared instance the fixture's fakes; they are cleared at the end so later
// tests do not see them.
TEST_F(RatePromptTest, SharedPromptHidesItsAlertWhenTheAppResignsActive) {
  kit::RatePrompt::setServices(reach, presenter);
  kit::RatePrompt::sharedInstance().showRatingAlert();
  ASSERT_TRUE(presenter->visible);
  // The check right after post shows that the shared prompt hides its alert while the notification
  // is posted.
  plat::NotificationCenter::defaultCenter().post(plat::kApplicationWillResignActiveNotification);
  EXPECT_FALSE(presenter->visible);
  kit::RatePrompt::setServices(nullptr, nullptr);
}

}  // namespace
