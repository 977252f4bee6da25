/*
 * Hand-written scanners that take the leading number of a string and clamp the result instead of
 * failing, so callers always get a usable value.
 */
#include "pose/svg/SVGNumbers.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace pose::svg {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

float svgFloatValue(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n && isSpace(s[i])) ++i;
  size_t start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && isDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && isDigit(s[i])) ++i, ++digits;
  }
  // A lone sign or "." has no digits and yields 0.
  if (digits == 0) return 0;
  // An exponent counts only with at least one digit, so "2e" and "2e+" parse as 2.
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < n && isDigit(s[j])) {
      while (j < n && isDigit(s[j])) ++j;
      i = j;
    }
  }
  std::string number(s.substr(start, i - start));
  double v = std::strtod(number.c_str(), nullptr);
  // Infinity and overflow clamp to ±FLT_MAX by sign, so "1e39" becomes FLT_MAX.
  if (!std::isfinite(v) || v > FLT_MAX) return v < 0 ? -FLT_MAX : FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

int32_t svgIntValue(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n && isSpace(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  while (i < n && isDigit(s[i])) {
    v = v * 10 + (s[i++] - '0');
    // Past INT32_MAX the value is pinned one above it and the remaining digits are skipped. This
    // means "-2147483648" still reaches INT32_MIN, and long digit strings cannot overflow.
    if (v > INT32_MAX) {
      v = int64_t(INT32_MAX) + 1;
      while (i < n && isDigit(s[i])) ++i;
    }
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace pose::svg
