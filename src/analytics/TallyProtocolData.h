#pragma once
// The field encoders of the upload report: every multi-byte value big-endian,
// no alignment, no padding. Each appends one field to a growing buffer and
// never fails. Stateless; safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace analytics {

using Bytes = std::vector<uint8_t>;

class TallyProtocolData {
 public:
  // Strings of this many UTF-16 units or more are cut before encoding.
  static constexpr size_t kStringLimit = 256;

  static void appendByte(int value, Bytes& data);
  static void appendBoolean(bool value, Bytes& data);
  // Keeps the low 16 bits of a wider count.
  static void appendUshort(uint64_t value, Bytes& data);
  static void appendInt(uint32_t value, Bytes& data);
  static void appendLong(int64_t value, Bytes& data);
  static void appendFloat(float value, Bytes& data);
  static void appendDouble(double value, Bytes& data);
  // Milliseconds since 1970, truncated toward zero; an absent date is 0.
  static void appendTimestamp(const std::optional<plat::Date>& date, Bytes& data);
  // u16 byte count and the UTF-8 bytes of `limitStringLength(value)`;
  // an absent string is written as count 0.
  static void appendString(const std::optional<std::string>& value, Bytes& data);
  // u16 / u32 / u8 byte count, then the bytes. The short and tiny forms
  // write at most as many bytes as their count can say, so the count always
  // matches what follows.
  static void appendShortData(const Bytes& value, Bytes& data);
  static void appendLargeData(const Bytes& value, Bytes& data);
  static void appendTinyData(const Bytes& value, Bytes& data);

  // The string itself, or its first 255 UTF-16 units when it has 256 or
  // more. A cut never splits a surrogate pair: when the 255th unit would be
  // the first half of one, the cut falls before that character (254 units).
  static std::string limitStringLength(const std::string& value);
  // Signed milliseconds from `from` to `to`, truncated toward zero; 0 when
  // either date is absent.
  static int64_t timeIntervalFrom(const std::optional<plat::Date>& from, const std::optional<plat::Date>& to);
};

}  // namespace analytics
