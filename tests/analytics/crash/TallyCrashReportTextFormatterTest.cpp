/*
 * Checks the text TallyCrashReportTextFormatter makes from the fixture. It covers the whole text
 * of the unchanged report, the placeholders and narrower columns when sections are missing or the
 * images are 32-bit, and the clamping of times outside the calendar. Every test goes through
 * format(), which packs the fixture, decodes it and formats it.
 */
#include "analytics/crash/TallyCrashReportTextFormatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CrashReportFixture.h"
#include "analytics/crash/TallyCrashReport.h"

namespace crash = analytics::crash;

namespace {

// Packs, decodes and formats with the iOS layout; the expected text below shows four registers to
// a line.
std::string format(const crashtest::CrashReportFixture& f) {
  auto report = crash::TallyCrashReport::withData(f.bytes());
  EXPECT_TRUE(report);
  crash::TallyCrashReportTextFormatter formatter(crash::TallyCrashReportTextFormatter::TextFormat::iOS, 4);
  auto text = formatter.formatReport(**report);
  EXPECT_TRUE(text);
  return *text;
}

TEST(TallyCrashReportTextFormatter, TextOfAFixedLog) {
  crashtest::CrashReportFixture f;
  EXPECT_EQ(format(f),
            "Incident Identifier: 00112233-4455-6677-8899-AABBCCDDEEFF\n"
            "CrashReporter Key:   TODO\n"
            "Hardware Model:      x86_64\n"
            "Process:         vexlo [42]\n"
            "Path:            /opt/vexlo/bin/vexlo\n"
            "Identifier:      com.vexlo.app\n"
            "Version:         1.2\n"
            "Code Type:       X86-64\n"
            "Parent Process:  launcher [1]\n"
            "\n"
            "Date/Time:       2023-11-14 22:13:20 +0000\n"
            "OS Version:      iPhone OS 6.1.0 (10B141)\n"
            "Report Version:  104\n"
            "\n"
            "Exception Type:  SIGSEGV\n"
            "Exception Codes: SEGV_MAPERR at 0x10\n"
            "Crashed Thread:  0\n"
            "\n"
            "Thread 0 Crashed:\n"
            "0   vexlo                               0x0000000000401010 crashHere + 16\n"
            "1   libc.so.6                           0x00007f0000001234 0x7f0000000000 + 4660\n"
            "\n"
            "Thread 0 crashed with X86-64 Thread State:\n"
            "   rip: 0x0000000000001000    rbp: 0x0000000000002000    rsp: 0x0000000000003000    rax: "
            "0x0000000000004000 \n"
            "   rbx: 0x0000000000005000 \n"
            "\n"
            "Binary Images:\n"
            "          0x400000 -           0x401fff +vexlo x86_64  <00ab> /opt/vexlo/bin/vexlo\n"
            "    0x7f0000000000 -     0x7f000000ffff  libc.so.6 x86_64  <\?\?\?> /lib/libc.so.6\n");
}

TEST(TallyCrashReportTextFormatter, MissingSectionsPrintPlaceholdersAndA32BitLogNarrowFields) {
  crashtest::CrashReportFixture f;
  f.report.machine_info = nullptr;
  f.report.process_info = nullptr;
  f.thread.crashed = 0;
  f.imageProcessor.type = 12;  // 32-bit ARM, armv7
  f.imageProcessor.subtype = 9;
  f.images[0].size = 0;
  const std::string text = format(f);
  EXPECT_NE(text.find("Hardware Model:      ???\n"), std::string::npos);
  EXPECT_NE(text.find("Process:         ??? [???]\n"), std::string::npos);
  EXPECT_NE(text.find("Parent Process:  ??? [???]\n"), std::string::npos);
  EXPECT_NE(text.find("Code Type:       ARM\n"), std::string::npos);
  EXPECT_EQ(text.find("Crashed Thread:"), std::string::npos);
  EXPECT_EQ(text.find("Thread State"), std::string::npos);
  EXPECT_NE(text.find("  0x400000 -   0x401fff  vexlo armv7  <00ab>"), std::string::npos);
  EXPECT_NE(text.find("0x7f0000000000 - 0x7f0000000000  libc.so.6 armv7"), std::string::npos);
}

// A report's time may hold any 64-bit count of seconds (a damaged or hostile
// report); its text is held to the calendar's ends.
TEST(TallyCrashReportTextFormatter, TimesBeyondTheCalendarShowItsEnds) {
  // The largest count, a count past the last second the calendar can show, and the smallest: the
  // first two print its last second and the third its first.
  const struct {
    std::int64_t seconds;
    const char* line;
  } cases[] = {
      {INT64_MAX, "Date/Time:       9999-12-31 23:59:59 +0000\n"},
      {253402300800, "Date/Time:       9999-12-31 23:59:59 +0000\n"},
      {INT64_MIN, "Date/Time:       1-01-01 00:00:00 +0000\n"},
  };
  for (const auto& c : cases) {
    crashtest::CrashReportFixture f;
    f.system.timestamp = c.seconds;
    const std::string text = format(f);
    EXPECT_NE(text.find(c.line), std::string::npos) << c.seconds << ":\n" << text;
  }
}

}  // namespace
