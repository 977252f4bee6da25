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
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  if (kept.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace plat
