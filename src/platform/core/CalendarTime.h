#pragma once
// Dates as calendar values. A date read from a file or a peer may hold any
// double (1e300, infinity, NaN); turning one into time_t beyond its range is
// undefined, and the C library cannot name years past 9999 in the forms we
// write anyway. So every conversion to a calendar goes through here, which
// holds the date to the years 1 to 9999 (NaN is taken as 1970).

#include <cstdint>
#include <ctime>

namespace plat {

// Whole seconds since 1970 (rounded down), held to 0001-01-01 .. 9999-12-31 23:59:59 UTC.
std::int64_t calendarSeconds(double secondsSince1970);
// The date's calendar fields in UTC and in the local zone.
std::tm utcCalendar(double secondsSince1970);
std::tm localCalendar(double secondsSince1970);

}  // namespace plat
