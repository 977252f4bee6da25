/*
 * Escapes outside text and shortens long paths before they reach a terminal or the log.
 */
#include "platform/core/PrintableText.h"

#include <cstdio>

namespace plat {

std::string printableExcerpt(std::string_view text, std::size_t keep) {
  std::string out;
  const std::string_view kept = text.substr(0, keep);
  for (const unsigned char c : kept) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += char(c);
    } else {
      char escaped[5];
      // Five bytes hold "\xNN" and its terminator; byte 0x7f comes out as \x7f.
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  if (kept.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string shortenedPath(std::string_view path, std::size_t keep) {
  static constexpr std::string_view kGap = "...";
  if (path.size() <= keep || keep <= kGap.size()) return std::string(path);
  // Example: keep 13 leaves 10 bytes for text, head 3 and tail 7, so the end of the path gets two
  // thirds.
  const std::size_t head = (keep - kGap.size()) / 3;
  const std::size_t tail = keep - kGap.size() - head;
  return std::string(path.substr(0, head)).append(kGap).append(path.substr(path.size() - tail));
}

}  // namespace plat
