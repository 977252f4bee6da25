/*
 * Checks TallyReport::build, which writes the header, a 2-byte count of session entries, each
 * entry's bytes in order, and then a 4-byte big-endian CRC-32 of everything before it. It also
 * checks TallySessionEntry::data, which encodes one session or yields nothing when a record is
 * missing. The fixture fills a TallyReportHeader with fixed times, key and device properties, and
 * offers two sessions: one with parameters, a location, an event and an error, and one holding
 * only crash report data. Expected bytes are spelled out in hex, so the order and width of every
 * field are checked.
 */
#include "analytics/TallyReport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "Hex.h"
#include "analytics/TallyAutoIncrement.h"
#include "analytics/TallyError.h"
#include "analytics/TallyEvent.h"
#include "analytics/TallySessionEntry.h"

namespace analytics {
namespace {

using analytics_test::fromHex;
using analytics_test::hexOf;
using analytics_test::toHex;

// The header every case shares, field by field.
const char* kHeaderHex =
    "001b 0000 0000000000000000 0000 0002 007b"      // versions, reserved, phone, agent 123
    "0000018bcfe569f4"                               // report time 1700000000.5 s
    "0014 4142434445464748494a4b4c4d4e4f5051525354"  // API key, 20 characters
    "0003 312e30"                                    // app version "1.0"
    "0000"                                           // no identifiers
    "00 00"                                          // reserved, nothing delivered yet
    "0000018bcfd625c0"                               // first run 1699999000 s
    "0000018bcfe56800"                               // session start 1700000000 s
    "0005"
    "000e 6465766963652e6d6f64656c2e31 0001 6d"      // device.model.1 = m
    "0011 6465766963652e6f732e76657273696f6e 0003 362e31"  // device.os.version = 6.1
    "000b 6465766963652e61726368 0006 7838365f3634"  // device.arch = x86_64
    "0009 7363722e7769647468 0003 333230"            // scr.width = 320
    "000a 7363722e686569676874 0003 353638"          // scr.height = 568
    "0000 00 0000";                                  // reserved, no push token, no launch options

// The bytes eventSession writes for an end time of 1700000010 s: times, parameters, place, user
// fields, event counts, the one kept event and the one error, in that order.
const char* kEventSessionHex =
    "0002 0003 312e30 0000018bcfe56800"              // version 2, "1.0", start
    "0000000000002710 0000000000000000"              // 10 s long, no pause
    "0001 0001 6b 0001 76"                           // k = v
    "0005 656e5f5553 0003 555443 02"                 // en_US, UTC, Wi-Fi
    "0000 01 3ff8000000000000 c000000000000000 3f000000"  // no user, at (1.5, -2.0) +-0.5
    "00000003 00 00 01"                              // 3 page views, reserved, male
    "01 00000092f3973c00"                            // born 1 January 1990
    "0001 000a 54616b652050686f746f 00000002"        // "Take Photo" counted twice
    "0001"                                           // one event kept:
    "0001 000a 54616b652050686f746f 0001 0002 546f 0004 4d61696c"
    "00000000000005dc 00000000000000fa"              // 1.5 s in, 250 ms long
    "01 00000001 0001"                               // log complete, one error:
    "0001 0000018bcfe574b2 0008 556e636175676874 0006 437261736821 0003 6e696c 02 00"
    "0000 0000";

// The bytes crashSession writes: fields left unset write zero or absent markers, and the crash
// report data becomes the only error entry.
const char* kCrashSessionHex =
    "0002 0003 312e30 0000018bcfe56800"
    "ffffffffffffffff 0000000000000000"              // not ended: length -1
    "0000 0000 0000 00 0000"                         // no parameters, locale, zone; offline; no user
    "01 0000000000000000 0000000000000000 00000000"
    "00000000 00 00 ff 00"                           // no page views, gender unknown, no age
    "0000 0000 01"                                   // no events
    "00000001 0001"                                  // the crash is the one error:
    "0001 0000018bcfe58f10 0000 0000 0000 03 01 00000005 4352415348"
    "0000 0000";

class TallyReportTest : public ::testing::Test {
 protected:
  // Only these header fields are set; the rest keep their defaults, which show up as zeros in the
  // expected header.
  TallyReportTest() {
    TallyAutoIncrement::instance().resetAll();
    header.reportTime = plat::Date{1700000000.5};
    header.apiKey = "ABCDEFGHIJKLMNOPQRST";
    header.appVersion = "1.0";
    header.firstRunTime = plat::Date{1699999000};
    header.sessionStart = plat::Date{1700000000};
    header.deviceProperties = {{"device.model.1", "m"}, {"device.os.version", "6.1"}, {"device.arch", "x86_64"},
                               {"scr.width", "320"}, {"scr.height", "568"}};
  }
  ~TallyReportTest() override { TallyAutoIncrement::instance().resetAll(); }

  TallySessionEntry eventSession() {
    TallySessionEntry s;
    s.appVersion = "1.0";
    s.startTime = plat::Date{1700000000};
    s.endTime = plat::Date{1700000010};
    s.sessionParams = {{"k", "v"}};
    s.locale = "en_US";
    s.timeZone = "UTC";
    s.networkStatus = TallyNetworkStatus::ReachableViaWiFi;
    s.latitude = 1.5;
    s.longitude = -2.0;
    s.accuracy = 0.5f;
    s.pageViewCount = 3;
    s.gender = 1;
    s.birthDate = plat::Date{631152000};
    s.eventCounts = {{"Take Photo", 2}};
    // The event is created 1.5 s after the session start, which gives its 1500 ms offset.
    plat::VirtualClock clock(1700000001.5);
    auto event = std::make_shared<TallyEvent>("Take Photo", true, plat::Dictionary{{"To", "Mail"}}, clock);
    event->setEnded(plat::Date{1700000001.75});
    s.eventLog = {event};
    // The total error count is set apart from the error list and is written on its own.
    s.totalErrorCount = 1;
    // The error is logged 3.25 s after the session start.
    plat::VirtualClock later(1700000003.25);
    s.errors = {TallyError::errorWithString("Uncaught", "Crash!", "nil", 2, {}, later)};
    return s;
  }

  TallySessionEntry crashSession() {
    TallySessionEntry s;
    s.appVersion = "1.0";
    s.startTime = plat::Date{1700000000};
    // Only the crash data is set; every other field keeps its default.
    s.crashReportData = plat::Data(std::string("CRASH"));
    return s;
  }

  TallyReportHeader header;
};

TEST_F(TallyReportTest, EmptyReportIsHeaderNoSessionsAndChecksum) {
  Bytes report = TallyReport::build(header, {});
  EXPECT_EQ(toHex(report), hexOf(std::string(kHeaderHex) + "0000 a2186f60"));
  // The API key of 20 characters takes 22 bytes at offset 26.
  EXPECT_EQ(report[26], 0x00);
  EXPECT_EQ(report[27], 20);
}

TEST_F(TallyReportTest, OneSessionWithAnEventAndAnError) {
  // data yields a value only when every record in the session is present.
  auto entry = eventSession().data(plat::Date{1700000010});
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(toHex(*entry), hexOf(kEventSessionHex));
  Bytes report = TallyReport::build(header, {*entry});
  EXPECT_EQ(toHex(report), hexOf(std::string(kHeaderHex) + "0001" + kEventSessionHex + "599c5435"));
}

TEST_F(TallyReportTest, CrashDataClosesTheErrorListAfterTheLargestId) {
  auto entry = crashSession().data(plat::Date{1700000010});
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(toHex(*entry), hexOf(kCrashSessionHex));
  // Sessions are written in the order given, after the count 0002.
  Bytes report = TallyReport::build(header, {*eventSession().data(plat::Date{1700000010}), *entry});
  EXPECT_EQ(toHex(report),
            hexOf(std::string(kHeaderHex) + "0002" + kEventSessionHex + kCrashSessionHex + "ccf31eb5"));

  // With logged errors the crash takes the next id after the largest.
  TallySessionEntry s = crashSession();
  plat::VirtualClock clock;
  auto e1 = TallyError::errorWithString("a", "", "", 1, {}, clock);
  auto e2 = TallyError::errorWithString("b", "", "", 1, {}, clock);
  e1->setErrorID(7);
  e2->setErrorID(3);
  s.errors = {e1, e2};
  s.totalErrorCount = 12;
  Bytes d = *s.data(plat::Date{1700000010});
  std::string hex = toHex(d);
  // The total becomes 12 + 1 = 13 and the entries 2 + 1 = 3, since the crash is added as an error.
  EXPECT_NE(hex.find(hexOf("0000000d 0003")), std::string::npos);  // 12 + 1 errors, 2 + 1 entries
  EXPECT_NE(hex.find(hexOf("0008 0000018bcfe58f10 0000 0000 0000 03 01")), std::string::npos);
}

TEST_F(TallyReportTest, IdentifiersPushTokenAndLaunchOptions) {
  header.vendorIdentifier = "0123";
  header.macDigest = Bytes(20, 0xAB);
  header.pushToken = "ff";
  header.previousReportDelivered = true;
  header.launchOptions = {{"url", plat::Array{"a", "b"}}, {"n", 5}};
  Bytes report = TallyReport::build(header, {});
  std::string hex = toHex(report);
  // After the app version: two identifiers, vendor then MAC, then reserved 0 and delivered 1.
  std::string afterVersion = hex.substr((26 + 22 + 5) * 2);
  // Each identifier is a 2-byte kind, then a 2-byte length and its bytes: the vendor string as its
  // four characters and the digest as 20 raw bytes.
  EXPECT_EQ(afterVersion.substr(0, 2 * (2 + 2 + 6 + 2 + 22 + 2)),
            hexOf("0002 0006 0004 30313233 0004 0014 abababababababababababababababababababab 00 01"));
  // The push token is written as its text with a count, followed by the launch options with the
  // array value written element by element.
  EXPECT_NE(hex.find(hexOf("0000 01 0002 6666 0002 0001 6e 0001 0001 35 0003 75726c 0002 0001 61 0001 62 0000")),
            std::string::npos);
  // The CRC-32 covers every byte but the last four and is stored high byte first.
  uint32_t expected = static_cast<uint32_t>(crc32(0, report.data(), static_cast<uInt>(report.size() - 4)));
  Bytes tail(report.end() - 4, report.end());
  EXPECT_EQ(tail, (Bytes{static_cast<uint8_t>(expected >> 24), static_cast<uint8_t>(expected >> 16),
                         static_cast<uint8_t>(expected >> 8), static_cast<uint8_t>(expected)}));
}

TEST_F(TallyReportTest, AMissingRecordLeavesTheSessionOut) {
  TallySessionEntry s = eventSession();
  // A null event makes data() yield nothing, so build is never given that session.
  s.eventLog.push_back(nullptr);
  EXPECT_FALSE(s.data(plat::Date{0}).has_value());
  s = eventSession();
  s.errors.push_back(nullptr);
  EXPECT_FALSE(s.data(plat::Date{0}).has_value());
}

TEST_F(TallyReportTest, DevicePropertiesDescribeThisMachine) {
  // The width 320.7 is written as 320, and a height of 0 as "0"; the five properties come in a
  // fixed order.
  auto props = TallyReportHeader::currentDeviceProperties(320.7, 0);
  ASSERT_EQ(props.size(), 5u);
  EXPECT_EQ(props[0].first, "device.model.1");
  EXPECT_FALSE(props[0].second.empty());
  EXPECT_EQ(props[2].first, "device.arch");
  EXPECT_NE(props[2].second, "arm32");
  EXPECT_EQ(props[3], (std::pair<std::string, std::string>{"scr.width", "320"}));
  EXPECT_EQ(props[4], (std::pair<std::string, std::string>{"scr.height", "0"}));
}

}  // namespace
}  // namespace analytics
