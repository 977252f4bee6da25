#include "platform/core/CalendarTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/HttpDate.h"
#include "platform/core/Value.h"

namespace {

// Dates from a file or a peer may hold any double. Shown as calendar text
// they are held to the years 1 to 9999 (NaN reads as 1970), never turned
// into a time_t out of its range.
TEST(CalendarTime, DatesBeyondTheCalendarAreHeldToItsEnds) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double seconds;
    const char* value;  // as a Value shows it
    const char* http;
  } cases[] = {
      {5.78e47, "9999-12-31 23:59:59 +0000", "Fri, 31 Dec 9999 23:59:59 GMT"},
      {1e19, "9999-12-31 23:59:59 +0000", "Fri, 31 Dec 9999 23:59:59 GMT"},
      {inf, "9999-12-31 23:59:59 +0000", "Fri, 31 Dec 9999 23:59:59 GMT"},
      {-5.78e47, "1-01-01 00:00:00 +0000", "Mon, 01 Jan 0001 00:00:00 GMT"},
      {-inf, "1-01-01 00:00:00 +0000", "Mon, 01 Jan 0001 00:00:00 GMT"},
      {std::nan(""), "1970-01-01 00:00:00 +0000", "Thu, 01 Jan 1970 00:00:00 GMT"},
      {784111777.5, "1994-11-06 08:49:37 +0000", "Sun, 06 Nov 1994 08:49:37 GMT"},
      {-1, "1969-12-31 23:59:59 +0000", "Wed, 31 Dec 1969 23:59:59 GMT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(plat::Value(plat::Date{c.seconds}).description(), c.value);
    EXPECT_EQ(plat::HttpDate::format(c.seconds), c.http);
  }
  EXPECT_EQ(plat::calendarSeconds(5.78e47), 253402300799);
  EXPECT_EQ(plat::utcCalendar(-5.78e47).tm_year, 1 - 1900);
  // The last second of 9999 is the first hours of 10000 east of Greenwich.
  const int localYear = plat::localCalendar(5.78e47).tm_year + 1900;
  EXPECT_TRUE(localYear == 9999 || localYear == 10000) << localYear;
}

}  // namespace
