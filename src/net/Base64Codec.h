#pragma once
// Base64 in the standard alphabet of RFC 4648 and in its URL- and file-safe
// alphabet, "=" as pad, no line breaks. Pure functions, any thread.
//
// Every failure yields an empty optional, and so does empty input or empty
// output: callers that treated "no data" as "nil" keep working.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace net {

class Base64Codec {
 public:
  using Bytes = std::vector<uint8_t>;
  enum class Charset : uint8_t { Standard, WebSafe };

  // Standard alphabet; padding always written on encode and required on decode.
  static std::optional<Bytes> encodeData(const Bytes& data);
  static std::optional<Bytes> encodeBytes(const void* bytes, size_t length);
  static std::optional<std::string> stringByEncodingData(const Bytes& data);
  static std::optional<std::string> stringByEncodingBytes(const void* bytes, size_t length);
  static std::optional<Bytes> decodeData(const Bytes& data);
  static std::optional<Bytes> decodeBytes(const void* bytes, size_t length);
  // A string holding a non-ASCII byte decodes to nothing.
  static std::optional<Bytes> decodeString(const std::string& text);

  // URL-safe alphabet; padding written when `padded`, optional on decode.
  static std::optional<Bytes> webSafeEncodeData(const Bytes& data, bool padded);
  static std::optional<Bytes> webSafeEncodeBytes(const void* bytes, size_t length, bool padded);
  static std::optional<std::string> stringByWebSafeEncodingData(const Bytes& data, bool padded);
  static std::optional<std::string> stringByWebSafeEncodingBytes(const void* bytes, size_t length, bool padded);
  static std::optional<Bytes> webSafeDecodeData(const Bytes& data);
  static std::optional<Bytes> webSafeDecodeBytes(const void* bytes, size_t length);
  static std::optional<Bytes> webSafeDecodeString(const std::string& text);

  // Sizing wrappers over the byte-level workers below.
  static std::optional<Bytes> baseEncode(const void* bytes, size_t length, Charset charset, bool padded);
  static std::optional<Bytes> baseDecode(const void* bytes, size_t length, Charset charset, bool requirePadding);

  // Byte-level workers: return the number of bytes written, 0 on failure
  // (including a destination that is too small).
  static size_t baseEncode(const uint8_t* src, size_t srcLen, uint8_t* dest, size_t destLen, Charset charset,
                           bool padded);
  static size_t baseDecode(const uint8_t* src, size_t srcLen, uint8_t* dest, size_t destLen, Charset charset,
                           bool requirePadding);

  // Characters an encoding of `length` bytes takes.
  static size_t encodedLength(size_t length, bool padded);
};

}  // namespace net
