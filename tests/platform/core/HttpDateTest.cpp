/*
 * Checks that HttpDate reads HTTP date texts into seconds since 1970 and writes them back. Reading
 * is driven by one table of texts, expected seconds and allowed layouts. Writing is checked
 * against fixed texts and by a round trip through parse. A last test runs both under another
 * process locale.
 */
#include "platform/core/HttpDate.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using plat::HttpDate;
constexpr double k1994 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

TEST(HttpDate, ReadsEveryLayout) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
    // Each case defaults to AnyHttp, so only rows that name Rfc1123 narrow what parse accepts; an
    // empty seconds means parse must refuse the text.
    HttpDate::Layouts layouts = HttpDate::Layouts::AnyHttp;
  };
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", k1994},
      {"  Sun, 6 Nov 1994 08:49:37 UTC ", k1994},
      {"Sun, 06 Nov 1994 10:49:37 +0200", k1994},
      {"Sun, 06 Nov 1994 01:49:37 -0700", k1994},
      {"Sat, 21 Aug 2010 22:31:20 +0000", 1282429880, HttpDate::Layouts::Rfc1123},
      {"Sunday, 06-Nov-94 08:49:37 GMT", k1994},
      {"Sun, 06-Nov-1994 08:49:37 GMT", k1994},
      {"Sun Nov  6 08:49:37 1994", k1994},
      {"Thu, 29 Feb 2024 00:00:00 GMT", 1709164800},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      // Other layouts are refused when only RFC 1123 is asked for.
      {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt, HttpDate::Layouts::Rfc1123},
      {"Sun Nov  6 08:49:37 1994", std::nullopt, HttpDate::Layouts::Rfc1123},
      // Malformed or impossible dates.
      {"", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 GMT trailing", std::nullopt},
      {"Sun, 31 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Thu, 29 Feb 2023 00:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Son, 06 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 +07", std::nullopt},
      {"2010-08-21T22:31:20Z", std::nullopt},
  };
  // Streaming the text into the failure message tells which row failed, since the table rows have
  // no names.
  for (const auto& c : cases) EXPECT_EQ(HttpDate::parse(c.text, c.layouts), c.seconds) << c.text;
}

TEST(HttpDate, WritesAndRoundTrips) {
  EXPECT_EQ(HttpDate::format(k1994), "Sun, 06 Nov 1994 08:49:37 GMT");
  // The 0.9 second is dropped, not rounded, so the text shows the whole second; NumericUtc writes
  // +0000 where the default writes GMT.
  EXPECT_EQ(HttpDate::format(k1994 + 0.9, HttpDate::Zone::NumericUtc), "Sun, 06 Nov 1994 08:49:37 +0000");
  EXPECT_EQ(HttpDate::format(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  // Minus one checks that a time before 1970 falls in the day and year before.
  EXPECT_EQ(HttpDate::format(-1), "Wed, 31 Dec 1969 23:59:59 GMT");
  // Each whole second here must survive format then parse exactly; 1709164800 is the leap day from
  // the table above.
  for (double t : {0.0, 951782400.0, 1709164800.0, 4102444799.0, 1234567890.0})
    EXPECT_EQ(HttpDate::parse(HttpDate::format(t)), t);
}

// The process locale must not change the names (a C library reader would
// expect "dim., 06 nov." under a French locale).
TEST(HttpDate, IndependentOfProcessLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The name is copied because a later setlocale call may overwrite the text the first one
  // returned.
  std::string saved = old ? old : "C";
  bool switched = std::setlocale(LC_ALL, "fr_FR.UTF-8") || std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(HttpDate::parse("Sun, 06 Nov 1994 08:49:37 GMT"), k1994);
  EXPECT_EQ(HttpDate::format(k1994), "Sun, 06 Nov 1994 08:49:37 GMT");
  std::setlocale(LC_ALL, saved.c_str());
  // The skip comes only after the old locale is restored, so a missing locale never leaves the
  // process switched.
  if (!switched) GTEST_SKIP() << "no other locale installed";
}

}  // namespace
