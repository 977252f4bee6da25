/*
 * Encodes bytes as padded standard Base64 through net::Base64Codec into a temporary buffer, then
 * copies the text out in runs of 72 characters with CR LF after each full run. The length function
 * predicts exactly what the copy writes, so a caller can size `out` first.
 */
#include "share/oauth/OCBase64.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/Base64Codec.h"

namespace share::oauth {
namespace {
constexpr std::size_t kLineLength = 72;
}

std::size_t OCBase64EncodedLength(std::size_t length) {
  std::size_t plain = net::Base64Codec::encodedLength(length, true);
  // Each full 72-character line grows by two for CR LF, and a short last line grows by none. For
  // example, 100 bytes give 136 Base64 characters: one full line and 64 left over, so 74 + 64 =
  // 138. 108 bytes give 144 characters, so the result is 148, ending in CR LF.
  return (kLineLength + 2) * (plain / kLineLength) + plain % kLineLength;
}

bool OCBase64EncodeBytes(const std::uint8_t* bytes, std::size_t length, char* out, std::size_t* outLength) {
  const std::size_t needed = OCBase64EncodedLength(length);
  if (*outLength < needed) return false;
  std::size_t plainLength = net::Base64Codec::encodedLength(length, true);
  std::vector<std::uint8_t> plain(plainLength);
  if (plainLength > 0 &&
      net::Base64Codec::baseEncode(bytes, length, plain.data(), plain.size(), net::Base64Codec::Charset::Standard,
                                   true) != plainLength)
    return false;
  std::size_t w = 0;
  for (std::size_t i = 0; i < plainLength; i += kLineLength) {
    std::size_t n = std::min(kLineLength, plainLength - i);
    std::memcpy(out + w, plain.data() + i, n);
    w += n;
    if (n == kLineLength) {
      out[w++] = '\r';
      out[w++] = '\n';
    }
  }
  *outLength = needed;
  return true;
}

}  // namespace share::oauth
