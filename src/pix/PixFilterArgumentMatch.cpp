#include "pix/PixFilterArgumentMatch.h"

#include <array>

// The expression's lazy groups each stop at the first "," or ")" they meet,
// since the star tries another comma before it lets a group grow, and the
// first ")" met ends the match. "." matches no line break, so a break inside a
// group fails the match at that start; as no later start before the break can
// do better, the search resumes past it, which keeps the scan linear.

namespace pix {

namespace argument_match {

constexpr std::array<std::string_view, 3> kTypes = {"float", "CGPoint", "NSString"};

bool isLineBreak(char c) { return c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || isLineBreak(c); }

// Index of the first ",", ")" or line break at or after `i` (or the end).
size_t stopAfter(std::string_view text, size_t i) {
  while (i < text.size() && text[i] != ',' && text[i] != ')' && !isLineBreak(text[i])) ++i;
  return i;
}

// Matches the arguments starting at `i`. On failure `i` is where it failed.
std::optional<PixFilterArgumentMatch> matchArguments(std::string_view type, std::string_view text, size_t& i) {
  const size_t firstStart = i;
  i = stopAfter(text, i);
  if (i == text.size() || isLineBreak(text[i])) return std::nullopt;
  PixFilterArgumentMatch match{std::string(type), std::string(text.substr(firstStart, i - firstStart)), {}};
  while (text[i] == ',') {
    ++i;
    while (i < text.size() && isBlank(text[i])) ++i;
    const size_t secondStart = i;
    i = stopAfter(text, i);
    if (i == text.size() || isLineBreak(text[i])) return std::nullopt;
    match.second = std::string(text.substr(secondStart, i - secondStart));
  }
  return match;
}

}  // namespace argument_match

std::optional<PixFilterArgumentMatch> PixFilterArgumentMatch::find(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    bool tried = false;
    for (std::string_view type : argument_match::kTypes) {
      if (text.substr(start, type.size()) != type || start + type.size() >= text.size() ||
          text[start + type.size()] != '(')
        continue;
      size_t failedAt = start + type.size() + 1;
      if (auto match = argument_match::matchArguments(type, text, failedAt)) return match;
      start = failedAt;
      tried = true;
      break;
    }
    if (!tried) ++start;
  }
  return std::nullopt;
}

}  // namespace pix
