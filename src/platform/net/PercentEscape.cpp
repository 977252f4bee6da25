/*
 * Converts text to and from percent-escapes. Escaping keeps URL-legal bytes that are not in the
 * caller's extra set. Unescaping decodes every escape and then requires the whole result to be
 * valid UTF-8, which isValidUtf8 checks by decoding each sequence.
 */
#include "platform/net/PercentEscape.h"

#include <cstdint>

namespace plat {
namespace {

// Legal anywhere in a URL: the unreserved and the reserved characters of RFC 3986.
bool legalInUrl(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (c == '-' || c == '.' || c == '_' || c == '~') return true;
  return kUrlReservedCharacters.find(static_cast<char>(c)) != std::string_view::npos;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentEscape(std::string_view text, std::string_view extraEscaped) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (legalInUrl(c) && extraEscaped.find(ch) == std::string_view::npos) {
      out += ch;
    } else {
      out += '%';
      // The upper and then the lower nibble as upper-case hex: a space, 0x20, becomes "%20", and
      // the UTF-8 bytes 0xC3 0xA9 become "%C3%A9".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> percentUnescape(std::string_view text, PlusSign plus) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both hex digits must lie inside the text, so a trailing "%" or "%4" refuses the whole
      // input.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plus == PlusSign::AsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  // Checked after decoding, so a well-formed escape such as "%FF" still fails when its byte is not
  // part of valid UTF-8.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t extra;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // Every continuation byte of the sequence must lie before the end of the text.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms ("\xC0\x80" decodes to 0, under the two-byte minimum 0x80), values
    // above 0x10FFFF and UTF-16 surrogates.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace plat
