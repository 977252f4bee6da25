/*
 * Parses the three HTTP date layouts into seconds since 1970 and formats seconds as an RFC 1123
 * date. Each parser walks a Cursor through fixed pieces of the text and fails at the first
 * mismatch. It hands the parts to assemble, which checks ranges, counts days with daysFromCivil
 * and subtracts the zone offset. format goes back through civilFromDays.
 */
#include "platform/core/HttpDate.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/core/CalendarTime.h"

// Dates are turned into seconds with the civil-days formula (proleptic
// Gregorian), so neither the C library's locale nor its time zone is touched.

namespace plat {
namespace {

constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 7> kLongDays{"Sunday", "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Counts years from March, so the leap day ends a year, and splits them into 400-year eras of
// 146097 days. The result is days since 1970-01-01: (1970, 1, 1) gives 0 and (1970, 3, 1) gives
// 59.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil: 0 gives 1970-01-01 and -1 gives 1969-12-31.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A small cursor over the text; every reader returns false on a mismatch.
struct Cursor {
  std::string_view s;
  size_t at = 0;

  bool literal(std::string_view word) {
    if (s.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }
  bool spaces(size_t min = 1) {
    size_t start = at;
    while (at < s.size() && s[at] == ' ') ++at;
    return at - start >= min;
  }
  // Reads at most maxDigits digits and needs at least minDigits, so number(1, 2) takes "6" or "06"
  // and leaves the third digit of "061" unread.
  bool number(size_t minDigits, size_t maxDigits, int64_t& out) {
    size_t start = at;
    out = 0;
    while (at < s.size() && at - start < maxDigits && std::isdigit(static_cast<unsigned char>(s[at])))
      out = out * 10 + (s[at++] - '0');
    return at - start >= minDigits;
  }
  template <size_t N>
  bool oneOf(const std::array<const char*, N>& words, int& index) {
    for (size_t i = 0; i < N; ++i) {
      if (literal(words[i])) {
        index = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }
  bool time(int64_t& h, int64_t& mi, int64_t& sec) {
    return number(2, 2, h) && literal(":") && number(2, 2, mi) && literal(":") && number(2, 2, sec);
  }
  bool done() const { return at == s.size(); }
};

std::optional<double> assemble(int64_t y, int month, int64_t d, int64_t h, int64_t mi, int64_t sec,
                               int64_t offsetSeconds) {
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month is 0-based here. Seconds up to 60 pass for a leap second, and 29 February passes only in
  // leap years: 1994 refuses it, 2000 accepts it.
  if (month < 0 || month > 11 || d < 1) return std::nullopt;
  int maxDay = kMonthDays[month] + (month == 1 && leap(y) ? 1 : 0);
  if (d > maxDay || h > 23 || mi > 59 || sec > 60) return std::nullopt;
  int64_t days = daysFromCivil(y, static_cast<unsigned>(month + 1), static_cast<unsigned>(d));
  // The offset is subtracted to reach UTC, so 09:49:37 +0100 gives the same value as 08:49:37 GMT.
  return static_cast<double>(days * 86400 + h * 3600 + mi * 60 + sec - offsetSeconds);
}

bool zone(Cursor& c, int64_t& offset) {
  offset = 0;
  if (c.literal("GMT") || c.literal("UTC")) return true;
  int sign = 0;
  if (c.literal("+")) sign = 1;
  else if (c.literal("-")) sign = -1;
  else return false;
  int64_t hhmm;
  size_t start = c.at;
  // Minutes above 59 are refused; hours are not checked. "-0530" gives an offset of -19800
  // seconds.
  if (!c.number(4, 4, hhmm) || c.at - start != 4 || hhmm % 100 > 59) return false;
  offset = sign * ((hhmm / 100) * 3600 + (hhmm % 100) * 60);
  return true;
}

// "Sun, 06 Nov 1994 08:49:37 GMT", and with `dashes` "Sun, 06-Nov-1994 ...".
std::optional<double> parseRfc1123(std::string_view text, bool dashes) {
  Cursor c{text};
  int wd, mon;
  int64_t d, y, h, mi, s, off;
  const char* sep = dashes ? "-" : " ";
  // spaces() accepts a run of spaces where the layout has one, and the day may have one or two
  // digits.
  if (!c.oneOf(kDays, wd) || !c.literal(",") || !c.spaces() || !c.number(1, 2, d) || !c.literal(sep) ||
      !c.oneOf(kMonths, mon) || !c.literal(sep) || !c.number(4, 4, y) || !c.spaces() || !c.time(h, mi, s) ||
      !c.spaces() || !zone(c, off) || !c.done())
    return std::nullopt;
  return assemble(y, mon, d, h, mi, s, off);
}

// "Sunday, 06-Nov-94 08:49:37 GMT"; two-digit years below 70 are 20xx.
std::optional<double> parseRfc850(std::string_view text) {
  Cursor c{text};
  int wd, mon;
  int64_t d, y, h, mi, s;
  if (!c.oneOf(kLongDays, wd) || !c.literal(", ") || !c.number(2, 2, d) || !c.literal("-") ||
      !c.oneOf(kMonths, mon) || !c.literal("-") || !c.number(2, 2, y) || !c.literal(" ") || !c.time(h, mi, s) ||
      !c.literal(" GMT") || !c.done())
    return std::nullopt;
  // Year 94 becomes 1994 and 05 becomes 2005.
  return assemble(y < 70 ? 2000 + y : 1900 + y, mon, d, h, mi, s, 0);
}

// "Sun Nov  6 08:49:37 1994".
std::optional<double> parseAsctime(std::string_view text) {
  Cursor c{text};
  int wd, mon;
  int64_t d, y, h, mi, s;
  if (!c.oneOf(kDays, wd) || !c.literal(" ") || !c.oneOf(kMonths, mon) || !c.spaces() || !c.number(1, 2, d) ||
      !c.literal(" ") || !c.time(h, mi, s) || !c.literal(" ") || !c.number(4, 4, y) || !c.done())
    return std::nullopt;
  return assemble(y, mon, d, h, mi, s, 0);
}

}  // namespace

std::optional<double> HttpDate::parse(std::string_view text, Layouts layouts) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Only spaces were trimmed. With Layouts::Rfc1123 the other three layouts are never tried;
  // otherwise they are tried in the order below.
  if (auto t = parseRfc1123(text, false)) return t;
  if (layouts == Layouts::Rfc1123) return std::nullopt;
  if (auto t = parseRfc1123(text, true)) return t;
  if (auto t = parseRfc850(text)) return t;
  return parseAsctime(text);
}

std::string HttpDate::format(double secondsSince1970, Zone zone) {
  const int64_t secs = calendarSeconds(secondsSince1970);
  // Floor division, so a second before 1970 lands on the previous day: -1 gives day -1 and rest
  // 86399, printed 23:59:59.
  int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  int64_t rest = secs - days * 86400;
  int64_t y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  // C++ % keeps the sign of a negative day count, hence 11 and a second %: day -1 gives 10 % 7 =
  // 3, Wednesday.
  int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  char out[64];
  std::snprintf(out, sizeof out, "%s, %02u %s %04lld %02d:%02d:%02d %s", kDays[weekday], d, kMonths[m - 1],
                static_cast<long long>(y), static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60), zone == Zone::Gmt ? "GMT" : "+0000");
  return out;
}

}  // namespace plat
