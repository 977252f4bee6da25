/*
 * Clamps any double date into the years 1 to 9999 before it becomes a time_t, then breaks it into
 * calendar fields with the reentrant gmtime_r or localtime_r.
 */
#include "platform/core/CalendarTime.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

constexpr double kFirstSecond = -62135596800.0;  // 0001-01-01 00:00:00 UTC
constexpr double kLastSecond = 253402300799.0;   // 9999-12-31 23:59:59 UTC

}  // namespace

std::int64_t calendarSeconds(double secondsSince1970) {
  // NaN passes through std::clamp unchanged and cannot be cast to an integer, so it is caught
  // first.
  if (std::isnan(secondsSince1970)) return 0;
  return static_cast<std::int64_t>(std::floor(std::clamp(secondsSince1970, kFirstSecond, kLastSecond)));
}

std::tm utcCalendar(double secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(calendarSeconds(secondsSince1970));
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

std::tm localCalendar(double secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(calendarSeconds(secondsSince1970));
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace plat
