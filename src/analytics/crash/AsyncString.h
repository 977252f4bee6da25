#pragma once
// String and memory helpers for the crash path. They call nothing of the C
// library, whose versions may be instrumented or take locks.

#include <cstddef>

namespace analytics::crash {

inline std::size_t asyncStrlen(const char* s) {
  std::size_t n = 0;
  if (s) while (s[n]) ++n;
  return n;
}

inline int asyncStrcmp(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

inline int asyncStrncmp(const char* a, const char* b, std::size_t n) {
  for (; n > 0; --n, ++a, ++b) {
    if (*a != *b) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
    if (*a == 0) return 0;
  }
  return 0;
}

inline void asyncMemcpy(void* dest, const void* src, std::size_t n) {
  auto* d = static_cast<volatile unsigned char*>(dest);
  auto* s = static_cast<const unsigned char*>(src);
  for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
}

inline void asyncMemset(void* dest, unsigned char value, std::size_t n) {
  auto* d = static_cast<volatile unsigned char*>(dest);
  for (std::size_t i = 0; i < n; ++i) d[i] = value;
}

// Writes `value` in decimal (with a "-" when negative) into `out`, which
// holds at least 21 bytes; returns the length.
std::size_t asyncFormatDecimal(long long value, char* out);

}  // namespace analytics::crash
