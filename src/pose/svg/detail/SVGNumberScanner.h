#pragma once
// The number syntax of path data and polygon points: optional sign, digits,
// optional fraction, optional "e" exponent (applied as a power of ten).
// After a number every following byte below "-" (blanks, commas, other
// punctuation) is skipped, so "10-5" reads 10 and then -5. Reads never pass
// the end of the text.

#include <optional>
#include <string_view>

namespace pose::svg {

namespace detail {

// Reads a number at `pos`; on success moves `pos` past it and the
// separators after it. Nothing moves when there is no number there.
std::optional<double> scanNumber(std::string_view text, size_t& pos);

inline bool isPathSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline void skipPathSpace(std::string_view text, size_t& pos) {
  while (pos < text.size() && isPathSpace(text[pos])) ++pos;
}

}  // namespace detail

}  // namespace pose::svg
