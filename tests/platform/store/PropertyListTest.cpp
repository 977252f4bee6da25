#include "platform/store/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// A date from a file or a peer may hold any double. Written to a property
// list it is held to the calendar's ends, and reads back as that end.
TEST(PropertyList, DatesBeyondTheCalendarAreWrittenAsItsEnds) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double seconds;
    const char* text;
    double readBack;
  } cases[] = {
      {1e300, "<date>9999-12-31T23:59:59Z</date>", 253402300799.0},
      {inf, "<date>9999-12-31T23:59:59Z</date>", 253402300799.0},
      {-1e300, "<date>1-01-01T00:00:00Z</date>", -62135596800.0},
      {std::nan(""), "<date>1970-01-01T00:00:00Z</date>", 0.0},
      {1700000000.25, "<date>2023-11-14T22:13:20.250000Z</date>", 1700000000.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const std::string text = plat::writePropertyList(plat::Value(plat::Date{c.seconds}));
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    auto back = plat::readPropertyList(text);
    ASSERT_TRUE(back.ok()) << back.error().localizedDescription();
    ASSERT_EQ(back->type(), plat::Value::Type::Date);
    EXPECT_EQ(back->asDate().secondsSince1970, c.readBack);
  }
}

}  // namespace
