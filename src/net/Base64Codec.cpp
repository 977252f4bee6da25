// The decoder is a single pass over a 256-entry table that classifies every
// byte (value, skipped white space, pad, end of input, invalid), so the hot
// loop does one lookup per byte and no branching on ranges.
#include "net/Base64Codec.h"

#include <array>
#include <cstring>

namespace net {
namespace {

// Each alphabet holds 64 characters in value order, and the two differ only in their last two
// characters. An index into an alphabet is a 6-bit value.
constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kWebSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr uint8_t kPad = '=';

// All four markers are above 63, so any table entry of 64 or more is not a 6-bit value.
enum : uint8_t { kInvalid = 0xFF, kSkip = 0xFE, kPadMark = 0xFD, kEnd = 0xFC };

using Table = std::array<uint8_t, 256>;

// Built at compile time. Every byte starts as kInvalid; then the alphabet characters get their
// values, the listed white-space bytes get kSkip, byte 0 gets kEnd and '=' gets kPadMark.
constexpr Table makeTable(const char* alphabet) {
  Table t{};
  for (auto& v : t) v = kInvalid;
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
  for (int c = 0x09; c <= 0x0D; ++c) t[c] = kSkip;
  t[0x20] = kSkip;
  t[0xA0] = kSkip;
  t[0xFF] = kSkip;
  t[0] = kEnd;
  t[kPad] = kPadMark;
  return t;
}

constexpr Table kStandardTable = makeTable(kStandard);
constexpr Table kWebSafeTable = makeTable(kWebSafe);

const char* alphabetFor(Base64Codec::Charset c) { return c == Base64Codec::Charset::Standard ? kStandard : kWebSafe; }
const Table& tableFor(Base64Codec::Charset c) {
  return c == Base64Codec::Charset::Standard ? kStandardTable : kWebSafeTable;
}

bool isAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// A failed encode stays nullopt; otherwise the bytes are copied into a string.
std::optional<std::string> toString(std::optional<Base64Codec::Bytes> b) {
  if (!b) return std::nullopt;
  return std::string(b->begin(), b->end());
}

}  // namespace

size_t Base64Codec::encodedLength(size_t length, bool padded) {
  // Padded output is whole quartets, so 4 bytes give 8 characters. Unpadded output is the bit
  // count divided by 6 and rounded up, so 4 bytes (32 bits) give 6 characters.
  if (padded) return (length + 2) / 3 * 4;
  return (length * 8 + 5) / 6;
}

size_t Base64Codec::baseEncode(const uint8_t* src, size_t srcLen, uint8_t* dest, size_t destLen, Charset charset,
                               bool padded) {
  // Returns 0 for null buffers, empty input or a destination that is too short, so a result of 0
  // means nothing was written.
  if (!src || !dest || srcLen == 0 || destLen < encodedLength(srcLen, padded)) return 0;
  const char* a = alphabetFor(charset);
  uint8_t* out = dest;
  size_t i = 0;
  for (; i + 3 <= srcLen; i += 3) {
    // Three bytes form 24 bits, which are cut into four 6-bit indices starting from the top.
    uint32_t v = (uint32_t(src[i]) << 16) | (uint32_t(src[i + 1]) << 8) | src[i + 2];
    out[0] = a[v >> 18];
    out[1] = a[(v >> 12) & 63];
    out[2] = a[(v >> 6) & 63];
    out[3] = a[v & 63];
    out += 4;
  }
  size_t rest = srcLen - i;
  // A one-byte tail gives two characters (8 bits padded to 12), and a two-byte tail gives three
  // (16 bits padded to 18). Pad characters complete the quartet only when `padded` is set.
  if (rest == 1) {
    uint32_t v = uint32_t(src[i]) << 16;
    *out++ = a[v >> 18];
    *out++ = a[(v >> 12) & 63];
    if (padded) {
      *out++ = kPad;
      *out++ = kPad;
    }
  } else if (rest == 2) {
    uint32_t v = (uint32_t(src[i]) << 16) | (uint32_t(src[i + 1]) << 8);
    *out++ = a[v >> 18];
    *out++ = a[(v >> 12) & 63];
    *out++ = a[(v >> 6) & 63];
    if (padded) *out++ = kPad;
  }
  return size_t(out - dest);
}

size_t Base64Codec::baseDecode(const uint8_t* src, size_t srcLen, uint8_t* dest, size_t destLen, Charset charset,
                               bool requirePadding) {
  // Returns the number of bytes written, or 0 on any error. Input that yields no bytes, such as
  // only white space, also returns 0.
  if (!src || !dest || srcLen == 0 || destLen == 0) return 0;
  const Table& t = tableFor(charset);
  size_t out = 0;
  uint32_t acc = 0;   // bits of the current quartet
  int inQuartet = 0;  // characters of the current quartet
  int lastValue = 0;
  size_t i = 0;

  auto emit = [&](uint8_t b) {
    if (out >= destLen) return false;
    dest[out++] = b;
    return true;
  };

  for (; i < srcLen; ++i) {
    if (inQuartet == 0) {
      // Fast path: whole quartets of alphabet characters.
      while (i + 4 <= srcLen && out + 3 <= destLen) {
        uint8_t a = t[src[i]], b = t[src[i + 1]], c = t[src[i + 2]], d = t[src[i + 3]];
        // Every value is below 64, so the four OR-ed together stay below 64 exactly when none of
        // them is a marker.
        if ((a | b | c | d) >= 64) break;
        uint32_t q = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | d;
        dest[out] = uint8_t(q >> 16);
        dest[out + 1] = uint8_t(q >> 8);
        dest[out + 2] = uint8_t(q);
        out += 3;
        i += 4;
        lastValue = d;
      }
      // Without this break, the slow path would read src[srcLen] after the fast path consumed the
      // last quartet.
      if (i >= srcLen) break;
    }
    uint8_t v = t[src[i]];
    if (v < 64) {
      acc = (acc << 6) | v;
      lastValue = v;
      if (++inQuartet == 4) {
        // Fails when dest has no room left for the three bytes.
        if (!emit(uint8_t(acc >> 16)) || !emit(uint8_t(acc >> 8)) || !emit(uint8_t(acc))) return 0;
        acc = 0;
        inQuartet = 0;
      }
      continue;
    }
    if (v == kSkip) continue;
    // A zero byte ends the input early, as if the text stopped there.
    if (v == kEnd) break;
    if (v == kInvalid) return 0;
    // A pad: only after 2 or 3 characters of a quartet.
    if (inQuartet < 2) return 0;
    // Two characters need two pads ("xx==") and three characters need one ("xxx="). i moves to the
    // second pad so the trailing check starts after it.
    if (inQuartet == 2) {
      // A second pad must follow, white space between allowed.
      size_t j = i + 1;
      while (j < srcLen && t[src[j]] == kSkip) ++j;
      if (j >= srcLen || t[src[j]] != kPadMark) return 0;
      i = j;
    }
    // After the padding only skipped bytes (or the end) may follow.
    for (size_t j = i + 1; j < srcLen; ++j) {
      // Anything after the padding other than white space or a zero byte rejects the whole input.
      uint8_t w = t[src[j]];
      if (w == kEnd) break;
      if (w != kSkip) return 0;
    }
    i = srcLen;
    // Jumps past the missing-padding check, because padding was found.
    goto finalQuartet;
  }

  // The input ended without padding.
  if (inQuartet != 0 && (requirePadding || inQuartet == 1)) return 0;

// Two leftover characters carry 12 bits, which is one byte plus 4 spare bits; three carry 18 bits,
// which is two bytes plus 2 spare. The spare low bits must be zero, so each byte sequence has only
// one accepted encoding. For example, "QQ" decodes to 0x41, while "QR" is rejected because 17 &
// 0x0F is 1.
finalQuartet:
  if (inQuartet == 2) {
    if (lastValue & 0x0F) return 0;  // spare bits must be zero
    if (!emit(uint8_t(acc >> 4))) return 0;
  } else if (inQuartet == 3) {
    if (lastValue & 0x03) return 0;
    if (!emit(uint8_t(acc >> 10)) || !emit(uint8_t(acc >> 2))) return 0;
  } else if (inQuartet == 1) {
    return 0;
  }
  return out;
}

std::optional<Base64Codec::Bytes> Base64Codec::baseEncode(const void* bytes, size_t length, Charset charset,
                                                          bool padded) {
  if (!bytes || length == 0) return std::nullopt;
  Bytes out(encodedLength(length, padded));
  size_t n = baseEncode(static_cast<const uint8_t*>(bytes), length, out.data(), out.size(), charset, padded);
  if (n == 0) return std::nullopt;
  out.resize(n);
  return out;
}

std::optional<Base64Codec::Bytes> Base64Codec::baseDecode(const void* bytes, size_t length, Charset charset,
                                                          bool requirePadding) {
  if (!bytes || length == 0) return std::nullopt;
  // An upper bound of three bytes for every four input characters, rounded up: 10 characters give
  // room for 9 bytes. White space and padding can only make the result shorter.
  Bytes out((length + 3) / 4 * 3);
  size_t n = baseDecode(static_cast<const uint8_t*>(bytes), length, out.data(), out.size(), charset,
                        requirePadding);
  // A 0 from the core, whether from an error or from no bytes, becomes nullopt.
  if (n == 0) return std::nullopt;
  out.resize(n);
  return out;
}

std::optional<Base64Codec::Bytes> Base64Codec::encodeData(const Bytes& d) { return encodeBytes(d.data(), d.size()); }
std::optional<Base64Codec::Bytes> Base64Codec::encodeBytes(const void* b, size_t n) {
  // The standard helpers always pad when encoding and require padding when decoding. The web-safe
  // helpers let the caller choose padding and accept input without it.
  return baseEncode(b, n, Charset::Standard, true);
}
std::optional<std::string> Base64Codec::stringByEncodingData(const Bytes& d) {
  return stringByEncodingBytes(d.data(), d.size());
}
std::optional<std::string> Base64Codec::stringByEncodingBytes(const void* b, size_t n) {
  return toString(encodeBytes(b, n));
}
std::optional<Base64Codec::Bytes> Base64Codec::decodeData(const Bytes& d) { return decodeBytes(d.data(), d.size()); }
std::optional<Base64Codec::Bytes> Base64Codec::decodeBytes(const void* b, size_t n) {
  return baseDecode(b, n, Charset::Standard, true);
}
std::optional<Base64Codec::Bytes> Base64Codec::decodeString(const std::string& s) {
  // Any byte at or above 0x80 fails here, including bytes the table would skip if decodeBytes were
  // called directly.
  if (!isAscii(s)) return std::nullopt;
  return decodeBytes(s.data(), s.size());
}

std::optional<Base64Codec::Bytes> Base64Codec::webSafeEncodeData(const Bytes& d, bool padded) {
  return webSafeEncodeBytes(d.data(), d.size(), padded);
}
std::optional<Base64Codec::Bytes> Base64Codec::webSafeEncodeBytes(const void* b, size_t n, bool padded) {
  return baseEncode(b, n, Charset::WebSafe, padded);
}
std::optional<std::string> Base64Codec::stringByWebSafeEncodingData(const Bytes& d, bool padded) {
  return stringByWebSafeEncodingBytes(d.data(), d.size(), padded);
}
std::optional<std::string> Base64Codec::stringByWebSafeEncodingBytes(const void* b, size_t n, bool padded) {
  return toString(webSafeEncodeBytes(b, n, padded));
}
std::optional<Base64Codec::Bytes> Base64Codec::webSafeDecodeData(const Bytes& d) {
  return webSafeDecodeBytes(d.data(), d.size());
}
std::optional<Base64Codec::Bytes> Base64Codec::webSafeDecodeBytes(const void* b, size_t n) {
  // Padding is optional here: the input may end after 2 or 3 characters of a quartet.
  return baseDecode(b, n, Charset::WebSafe, false);
}
std::optional<Base64Codec::Bytes> Base64Codec::webSafeDecodeString(const std::string& s) {
  if (!isAscii(s)) return std::nullopt;
  return webSafeDecodeBytes(s.data(), s.size());
}

}  // namespace net
