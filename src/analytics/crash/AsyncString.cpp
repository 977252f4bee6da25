/*
 * Formats a signed integer as decimal text without the C library, gathering digits backwards and
 * then copying them out in order.
 */
#include "analytics/crash/AsyncString.h"

namespace analytics::crash {

std::size_t asyncFormatDecimal(long long value, char* out) {
  char digits[20];
  std::size_t n = 0;
  // Negating in unsigned arithmetic keeps the most negative value from overflowing.
  unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                   : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  std::size_t len = 0;
  if (value < 0) out[len++] = '-';
  while (n > 0) out[len++] = digits[--n];
  out[len] = 0;
  return len;
}

}  // namespace analytics::crash
