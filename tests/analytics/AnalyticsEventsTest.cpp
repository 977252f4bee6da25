/*
 * Checks that the analytics recorder is a null one until a recorder is installed. After that,
 * every call reaches the installed one, and logging from several threads loses no line.
 */
#include "analytics/AnalyticsEvents.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Each call becomes one line, added under the mutex, because the second test logs from four
// threads at once.
struct Recording final : analytics::AnalyticsEvents {
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(std::string line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(std::move(line));
  }
  void logEvent(const std::string& name, const std::optional<plat::Dictionary>& p, bool timed) override {
    add("event " + name + (p ? " " + plat::Value(*p).description() : " nil") + (timed ? " timed" : ""));
  }
  void endTimedEvent(const std::string& name, const std::optional<plat::Dictionary>&) override { add("end " + name); }
  void logError(const std::string& id, const std::string& message, const plat::Exception* e) override {
    add("error " + id + " " + message + (e ? " exception" : ""));
  }
  void logError(const std::string& id, const std::string& message, const plat::Error* e) override {
    add("error " + id + " " + message + (e ? " " + e->domain() : ""));
  }
};

// Restores the null recorder whatever a test installs.
struct AnalyticsEventsTest : ::testing::Test {
  void TearDown() override { analytics::setAnalyticsEvents(nullptr); }
};

TEST_F(AnalyticsEventsTest, NullByDefaultThenTheInstalledRecorder) {
  auto initial = analytics::analyticsEvents();
  ASSERT_TRUE(initial);
  EXPECT_TRUE(dynamic_cast<analytics::NullAnalyticsEvents*>(initial.get()));
  initial->logEvent("Take Photo", plat::Dictionary{{"Country", plat::Value("US")}});  // does nothing

  auto rec = std::make_shared<Recording>();
  analytics::setAnalyticsEvents(rec);
  auto events = analytics::analyticsEvents();
  events->logEvent("Share Photo");
  events->logEvent("Take Photo", plat::Dictionary{{"To", plat::Value("Dropbox")}}, true);
  events->endTimedEvent("Take Photo", std::nullopt);
  plat::Error err("Domain", 3);
  events->logError("Uncaught", "Crash!", &err);
  // Casting the null pointer picks the Exception overload. With no exception, the line ends after
  // the message.
  events->logError("Uncaught", "Crash!", static_cast<const plat::Exception*>(nullptr));
  // The five lines are two events, the end of the timed one, and the two errors.
  ASSERT_EQ(rec->lines.size(), 5u);
  EXPECT_EQ(rec->lines[0], "event Share Photo nil");
  EXPECT_NE(rec->lines[1].find("timed"), std::string::npos);
  EXPECT_EQ(rec->lines[3], "error Uncaught Crash! Domain");

  // Taking the recorder out puts the null one back; a holder keeps the old alive.
  auto previous = analytics::setAnalyticsEvents(nullptr);
  EXPECT_EQ(previous, rec);
  EXPECT_TRUE(dynamic_cast<analytics::NullAnalyticsEvents*>(analytics::analyticsEvents().get()));
  // `events` still holds the old recorder, so this call reaches it even after it was taken out.
  // That makes the sixth line.
  events->logEvent("late");
  EXPECT_EQ(rec->lines.size(), 6u);
}

TEST_F(AnalyticsEventsTest, AnyThreadMayLog) {
  auto rec = std::make_shared<Recording>();
  analytics::setAnalyticsEvents(rec);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([] {
      for (int k = 0; k < 100; ++k) analytics::analyticsEvents()->logEvent("tick");
    });
  for (auto& t : threads) t.join();
  // Four threads times one hundred events gives 400 lines.
  EXPECT_EQ(rec->lines.size(), 400u);
}

}  // namespace
