/*
 * Parses one number by hand into a double, digit by digit, then bounds it to the float range.
 */
#include "pose/svg/detail/SVGNumberScanner.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace pose::svg {

namespace detail {

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<double> scanNumber(std::string_view s, size_t& pos) {
  size_t i = pos, n = s.size();
  double sign = 1;
  if (i < n && (s[i] == '-' || s[i] == '+')) sign = s[i++] == '-' ? -1 : 1;
  double mantissa = 0;
  int digits = 0;
  while (i < n && digit(s[i])) mantissa = mantissa * 10 + (s[i++] - '0'), ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < n && digit(s[i])) {
      mantissa += (s[i++] - '0') * scale;
      scale /= 10;
      ++digits;
    }
  }
  // A sign or "." with no digit is not a number, and pos stays unmoved; "-.5" still reads as -0.5.
  if (digits == 0) return std::nullopt;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    int esign = 1;
    if (j < n && (s[j] == '-' || s[j] == '+')) esign = s[j++] == '-' ? -1 : 1;
    // An "e" with no digits after it is left unread: "3e" yields 3, with pos left at the "e".
    if (j < n && digit(s[j])) {
      // The cap at 1000 keeps the int from overflowing; 10 to the 1000th is infinite and ends as
      // plus or minus FLT_MAX below.
      int exponent = 0;
      while (j < n && digit(s[j])) exponent = std::min(exponent * 10 + (s[j++] - '0'), 1000);
      mantissa *= std::pow(10.0, esign * exponent);
      i = j;
    }
  }
  double v = sign * mantissa;
  // Keep coordinates finite whatever the text says.
  if (!std::isfinite(v)) v = sign * FLT_MAX;
  v = std::clamp(v, -double(FLT_MAX), double(FLT_MAX));
  while (i < n && s[i] < '-') ++i;
  pos = i;
  return v;
}

}  // namespace detail

}  // namespace pose::svg
