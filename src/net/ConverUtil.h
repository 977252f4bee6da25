#pragma once
// Conversions between bytes and text: Base64 with a space after every 60
// characters, bytes as hex digits, and hex digits back into bytes. Pure
// functions, any thread; the hex conversions log their result to the console.

#include <string>

#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace net {

class ConverUtil {
 public:
  static constexpr const char* kErrorDomain = "ConverUtil";
  enum Code : long { OddLength = 1, NotHexDigit = 2 };

  // Standard alphabet, "=" padding, one space after every 15th full group of
  // four characters. Empty data gives an empty string.
  static std::string base64Encoding(const plat::Data& data);
  // Each byte of a C string up to its terminating zero as two lower-case
  // hex digits; null or empty gives an empty string.
  static std::string parseByte2HexString(const char* bytes);
  // The same, in upper case.
  static std::string parseByteArray2HexString(const char* bytes);
  // Two hex digits (either case) per byte. Text of odd length or holding a
  // character other than a hex digit is refused, naming the first bad place.
  static plat::Result<plat::Data> parseHexToByteArray(const std::string& hex);
};

}  // namespace net
