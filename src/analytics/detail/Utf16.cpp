/*
 * Walks UTF-8 text one sequence at a time through stepAt, which gives the sequence's bytes and its
 * UTF-16 units. utf16Length adds up the units; utf16Prefix stops before the first sequence that
 * would pass the limit. Ill-formed input advances one byte at a time.
 */
#include "analytics/detail/Utf16.h"

namespace analytics::detail {

namespace {

// Length in bytes of the well-formed sequence at `i` and its UTF-16 units;
// an ill-formed byte is one byte and one unit.
struct Step {
  size_t bytes;
  size_t units;
};

// Rejects overlong forms (E0 below A0, F0 below 90), surrogates (ED A0 and up) and values past
// U+10FFFF (F4 90 and up); C0, C1 and F5 and above fall to the last case. `cont` checks bounds, so
// a sequence cut off at the end counts byte by byte.
Step stepAt(const std::string& s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
  unsigned char c = b(i);
  if (c < 0x80) return {1, 1};
  if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) return {2, 1};
  if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
    unsigned char c1 = b(i + 1);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return {1, 1};
    return {3, 1};
  }
  if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
    unsigned char c1 = b(i + 1);
    if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return {1, 1};
    // Characters past U+FFFF take a surrogate pair in UTF-16.
    return {4, 2};
  }
  return {1, 1};
}

}  // namespace

size_t utf16Length(const std::string& utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    Step st = stepAt(utf8, i);
    i += st.bytes;
    units += st.units;
  }
  return units;
}

std::string utf16Prefix(const std::string& utf8, size_t units) {
  size_t used = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    Step st = stepAt(utf8, i);
    // Example: limit 3 and text "a", a four-byte character, "b": "a" makes 1, the character makes
    // 3, and "b" would make 4, so the prefix is the first 5 bytes.
    if (used + st.units > units) break;
    used += st.units;
    i += st.bytes;
  }
  return utf8.substr(0, i);
}

}  // namespace analytics::detail
