/*
 * Converts between bytes and text: Base64 through the codec with a space after every 60 output
 * characters, the bytes of a C string as hex digits in either case, and hex text back into bytes.
 * Hex text of odd length or holding a non-hex character is refused with a coded error. The hex
 * directions each log their result.
 */
#include "net/ConverUtil.h"

#include "net/Base64Codec.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace net {

namespace {

// Sixty characters are fifteen full four-character groups. For example, 90 bytes encode to 120
// characters and get a space after the 60th and after the 120th, so that text ends with a space.
constexpr size_t kConverUtilCharsPerSpace = 60;

std::string converUtilHex(const char* bytes, bool upper) {
  std::string out;
  if (bytes == nullptr) return out;
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (const char* p = bytes; *p != '\0'; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  plat::logf("bytes 的16进制数为:%@", out);
  return out;
}

int converUtilNibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ConverUtil::base64Encoding(const plat::Data& data) {
  if (data.bytes.empty()) return {};
  auto encoded = net::Base64Codec::stringByEncodingData(data.bytes);
  if (!encoded) return {};
  std::string out;
  out.reserve(encoded->size() + encoded->size() / kConverUtilCharsPerSpace);
  for (size_t i = 0; i < encoded->size(); ++i) {
    out += (*encoded)[i];
    if ((i + 1) % kConverUtilCharsPerSpace == 0) out += ' ';
  }
  return out;
}

std::string ConverUtil::parseByte2HexString(const char* bytes) { return converUtilHex(bytes, false); }

std::string ConverUtil::parseByteArray2HexString(const char* bytes) { return converUtilHex(bytes, true); }

plat::Result<plat::Data> ConverUtil::parseHexToByteArray(const std::string& hex) {
  if (hex.size() % 2 != 0)
    return plat::Error::withDescription(kErrorDomain, OddLength,
                                        plat::format("ConverUtil: hex text has odd length %d", hex.size()));
  plat::Data data;
  data.bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = converUtilNibble(hex[i]);
    // The even-length check above makes hex[i + 1] always exist.
    const int low = converUtilNibble(hex[i + 1]);
    if (high < 0 || low < 0)
      return plat::Error::withDescription(
          kErrorDomain, NotHexDigit,
          plat::format("ConverUtil: not a hex digit at offset %d", high < 0 ? i : i + 1));
    // The digits "4f" give 4 << 4 | 15, the byte 0x4F.
    data.bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  plat::logf("newData=%@", plat::Value(data));
  return data;
}

}  // namespace net
