/*
 * Checks TallyEvent and TallyError: the ids they draw from TallyAutoIncrement, how an event merges
 * end parameters under a limit of ten, its start offset and duration, the bytes each record writes
 * into a session entry, and the round trip through each record's archive. Records take their
 * creation time from the fixture's VirtualClock, so every time and offset below follows from its
 * 1700000000 s start. Counters are reset before and after each test, so ids start at 1.
 */
#include <gtest/gtest.h>

#include "Hex.h"
#include "analytics/TallyAutoIncrement.h"
#include "analytics/TallyError.h"
#include "analytics/TallyEvent.h"
#include "platform/core/Clock.h"

namespace analytics {
namespace {

using analytics_test::hexOf;
using analytics_test::toHex;

class TallyRecordsTest : public ::testing::Test {
 protected:
  TallyRecordsTest() { TallyAutoIncrement::instance().resetAll(); }
  ~TallyRecordsTest() override { TallyAutoIncrement::instance().resetAll(); }
  plat::VirtualClock clock{1700000000.0};
};

// Builds n parameters named prefix0 up to prefix(n-1), each with the value "v".
plat::Dictionary params(int n, const std::string& prefix = "p") {
  plat::Dictionary d;
  for (int i = 0; i < n; ++i) d[prefix + std::to_string(i)] = "v";
  return d;
}

// Events and errors draw from separate counters, and after a reset events start at 1 again.
TEST_F(TallyRecordsTest, EventAndErrorIdsCountSeparatelyFromOne) {
  TallyEvent e1("a", false, {}, clock);
  TallyError r1(clock);
  TallyEvent e2("b", false, {}, clock);
  EXPECT_EQ(e1.eventLogId(), 1);
  EXPECT_EQ(r1.errorID(), 1);
  EXPECT_EQ(e2.eventLogId(), 2);
  TallyAutoIncrement::instance().resetAll();
  EXPECT_EQ(TallyEvent("c", false, {}, clock).eventLogId(), 1);
}

TEST_F(TallyRecordsTest, EndParametersMergeUpToTheLimitOnly) {
  TallyEvent e("timed", true, params(8), clock);
  // To exactly 10: replaced; a null value removes its name.
  plat::Dictionary end = params(2, "q");
  end["p0"] = "changed";
  e.updateParameters(end);
  ASSERT_EQ(e.parameters()->size(), 10u);
  EXPECT_EQ((*e.parameters())["p0"], plat::Value("changed"));
  // To 11: the old set stays.
  e.updateParameters(params(1, "r"));
  EXPECT_EQ(e.parameters()->size(), 10u);
  EXPECT_FALSE(e.parameters()->count("r0"));
  // Removing one and adding one stays at 10.
  e.updateParameters({{"p1", plat::Value()}, {"r0", "x"}});
  EXPECT_EQ(e.parameters()->size(), 10u);
  EXPECT_TRUE(e.parameters()->count("r0"));
  EXPECT_FALSE(e.parameters()->count("p1"));
  // An event without parameters takes end parameters.
  TallyEvent bare("bare", true, {}, clock);
  bare.updateParameters({{"k", "v"}});
  EXPECT_EQ(bare.parameters()->size(), 1u);
}

TEST_F(TallyRecordsTest, DurationAndOffsets) {
  plat::Date sessionStart{1700000000.0};
  // The event is made 1.5 s after the session start.
  clock.advance(1.5);
  TallyEvent timed("t", true, {}, clock);
  EXPECT_TRUE(timed.isUnterminated());
  // A timed event that has not ended has a duration of 0.
  EXPECT_EQ(timed.duration(), 0);
  timed.setEnded(plat::Date{1700000001.75});
  EXPECT_FALSE(timed.isUnterminated());
  EXPECT_EQ(timed.startOffsetFromSessionStart(sessionStart), 1500);
  // It ends at 1700000001.75, which is 0.25 s after its start at 1700000001.5, so 250 ms.
  EXPECT_EQ(timed.duration(), 250);
  TallyEvent plain("u", false, {}, clock);
  plain.setEnded(plat::Date{1700000009.0});
  // An untimed event has a duration of 0 even once it has ended.
  EXPECT_EQ(plain.duration(), 0);
  // Without a session start the offset is 0.
  EXPECT_EQ(plain.startOffsetFromSessionStart(std::nullopt), 0);
  // An offset before the session start is negative and sign-extended.
  EXPECT_EQ(toHex(TallyEvent("n", false, {}, clock).dataRelativeToSessionStart(plat::Date{1700000002.0})).substr(14),
            hexOf("fffffffffffffe0c 0000000000000000"));
}

TEST_F(TallyRecordsTest, EventEntryBytes) {
  TallyEvent e("Share Photo", true, plat::Dictionary{{"To", "Mail"}}, clock);
  e.setEnded(plat::Date{1700000000.25});
  // The session start given is one second before the clock time, which yields the 1000 ms offset.
  EXPECT_EQ(toHex(e.dataRelativeToSessionStart(plat::Date{1699999999.0})),
            hexOf("0001"                            // id
                  "000b 53686172652050686f746f"     // "Share Photo"
                  "0001 0002 546f 0004 4d61696c"    // To = Mail
                  "00000000000003e8"                // 1000 ms after the session start
                  "00000000000000fa"));             // 250 ms long
}

TEST_F(TallyRecordsTest, ErrorEntryWithAndWithoutReportData) {
  auto plain = TallyError::errorWithString("Uncaught", std::nullopt, "nil", 2, {}, clock);
  Bytes d;
  plain->appendToData(d);
  // The 8-byte time is the clock's time in milliseconds. The absent message writes a zero count,
  // and the final 00 marks that no report data follows.
  EXPECT_EQ(toHex(d), hexOf("0001 0000018bcfe56800 0008 556e636175676874 0000 0003 6e696c 02 00"));
  auto crash = TallyError::errorWithString("E", "M", "X", 1, plat::Data(std::string("LOG")), clock);
  d.clear();
  crash->appendToData(d);
  // Being the second error, this one gets id 2; its report data follows a 01 flag with a 4-byte
  // count.
  EXPECT_EQ(toHex(d), hexOf("0002 0000018bcfe56800 0001 45 0001 4d 0001 58 01 01 00000003 4c4f47"));
  EXPECT_EQ(crash->description(),
            "errorLogId[2] errorTime[2023-11-14 22:13:20 +0000] errorId[E] errorMessage[M] exception[X] type[1]");
}

TEST_F(TallyRecordsTest, RecordsRoundTripThroughTheirArchiveAndKeepTheirIds) {
  TallyEvent e("e", true, plat::Dictionary{{"a", "1"}}, clock);
  e.setEnded(plat::Date{1700000004.0});
  e.setAutomaticallyEnded(true);
  auto err = TallyError::errorWithString("id", "msg", std::nullopt, 2, plat::Data(std::string("x")), clock);
  plat::Value eventArchive = e.archive();
  plat::Value errorArchive = err->archive();
  // The reset makes decoding into a fresh counter state, showing that ids come from the archive
  // and are not drawn anew.
  TallyAutoIncrement::instance().resetAll();

  auto e2 = TallyEvent::fromArchive(eventArchive);
  ASSERT_TRUE(e2.ok()) << e2.error().description();
  EXPECT_EQ((*e2)->name(), "e");
  EXPECT_EQ((*e2)->started(), e.started());
  EXPECT_EQ((*e2)->ended(), e.ended());
  EXPECT_TRUE((*e2)->timed());
  EXPECT_TRUE((*e2)->automaticallyEnded());
  EXPECT_EQ((*e2)->parameters(), e.parameters());
  EXPECT_EQ((*e2)->eventLogId(), 1);
  auto r2 = TallyError::fromArchive(errorArchive);
  ASSERT_TRUE(r2.ok());
  EXPECT_EQ((*r2)->errorID(), 1);
  EXPECT_EQ((*r2)->errorString(), "id");
  EXPECT_FALSE((*r2)->exceptionString().has_value());
  EXPECT_EQ((*r2)->reportData().str(), "x");
  // No counter was used while decoding.
  EXPECT_EQ(TallyAutoIncrement::instance().nextCountFor(TallyAutoIncrement::kErrorKey), 1);
}

TEST_F(TallyRecordsTest, ArchivesOfTheWrongShapeAreRefused) {
  TallyEvent e("e", false, params(3), clock);
  auto good = e.archive();
  struct Case {
    const char* name;
    std::function<void(plat::Dictionary&)> spoil;
  };
  // Each case spoils one field of a valid archive: a missing or mistyped field, an id of 1<<40
  // outside the id range, or eleven parameters, one over the limit.
  const Case cases[] = {
      {"name missing", [](plat::Dictionary& d) { d.erase("name"); }},
      {"name a number", [](plat::Dictionary& d) { d["name"] = 4; }},
      {"start a string", [](plat::Dictionary& d) { d["started"] = "yesterday"; }},
      {"timed missing", [](plat::Dictionary& d) { d.erase("timed"); }},
      {"id out of range", [](plat::Dictionary& d) { d["eventLogId"] = 1LL << 40; }},
      {"parameters a list", [](plat::Dictionary& d) { d["parameters"] = plat::Array{}; }},
      {"eleven parameters", [](plat::Dictionary& d) { d["parameters"] = params(11); }},
  };
  for (const auto& c : cases) {
    plat::Dictionary d = good.asDictionary();
    c.spoil(d);
    EXPECT_FALSE(TallyEvent::fromArchive(d).ok()) << c.name;
  }
  // A value that is not a dictionary is refused.
  EXPECT_FALSE(TallyEvent::fromArchive(plat::Value("not a record")).ok());
  plat::Dictionary err = TallyError(clock).archive().asDictionary();
  // Report data stored as text and not as data is refused.
  err["reportData"] = "text";
  EXPECT_FALSE(TallyError::fromArchive(err).ok());
}

}  // namespace
}  // namespace analytics
