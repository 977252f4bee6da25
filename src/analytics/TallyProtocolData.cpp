/*
 * Encodes single report fields into a byte buffer. Every integer goes through appendBigEndian,
 * which writes the most significant byte first, and floats and doubles are written as their IEEE
 * bit patterns. The length-prefixed forms clamp the payload to what their prefix can hold, and
 * strings are first cut by limitStringLength. Dates become whole milliseconds through millis.
 */
#include "analytics/TallyProtocolData.h"

#include <bit>
#include <cmath>

#include "analytics/detail/Utf16.h"

namespace analytics {

namespace {

void appendBigEndian(uint64_t value, int bytes, Bytes& data) {
  // Example: value 0x0102 with 2 bytes writes 0x01 and then 0x02. Bits above the requested width
  // are dropped.
  for (int i = bytes - 1; i >= 0; --i) data.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Milliseconds of a seconds count, truncated toward zero and held inside the
// 64-bit range so a wild date cannot overflow the conversion.
int64_t millis(double seconds) {
  double ms = std::trunc(seconds * 1000.0);
  if (std::isnan(ms)) return 0;
  // 9.2e18 is just below INT64_MAX (about 9.22e18), so the cast below never sees an out-of-range
  // double. Infinities end up in these two branches too.
  if (ms >= 9.2e18) return INT64_MAX;
  if (ms <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(ms);
}

}  // namespace

void TallyProtocolData::appendByte(int value, Bytes& data) { data.push_back(static_cast<uint8_t>(value)); }

void TallyProtocolData::appendBoolean(bool value, Bytes& data) { data.push_back(value ? 1 : 0); }

// Example: a count of 70000 (0x11170) is written as 0x1170, which reads back as 4464.
void TallyProtocolData::appendUshort(uint64_t value, Bytes& data) { appendBigEndian(value & 0xFFFF, 2, data); }

void TallyProtocolData::appendInt(uint32_t value, Bytes& data) { appendBigEndian(value, 4, data); }

void TallyProtocolData::appendLong(int64_t value, Bytes& data) {
  appendBigEndian(static_cast<uint64_t>(value), 8, data);
}

void TallyProtocolData::appendFloat(float value, Bytes& data) {
  appendBigEndian(std::bit_cast<uint32_t>(value), 4, data);
}

void TallyProtocolData::appendDouble(double value, Bytes& data) {
  appendBigEndian(std::bit_cast<uint64_t>(value), 8, data);
}

void TallyProtocolData::appendTimestamp(const std::optional<plat::Date>& date, Bytes& data) {
  appendLong(date ? millis(date->secondsSince1970) : 0, data);
}

void TallyProtocolData::appendString(const std::optional<std::string>& value, Bytes& data) {
  if (!value) {
    appendUshort(0, data);
    return;
  }
  std::string s = limitStringLength(*value);
  // limitStringLength caps UTF-16 units, not bytes. Even 255 units of three-byte UTF-8 characters
  // make only 765 bytes, far inside the u16 count.
  appendUshort(s.size(), data);
  data.insert(data.end(), s.begin(), s.end());
}

void TallyProtocolData::appendShortData(const Bytes& value, Bytes& data) {
  size_t n = std::min<size_t>(value.size(), 0xFFFF);
  appendUshort(n, data);
  data.insert(data.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n));
}

void TallyProtocolData::appendLargeData(const Bytes& value, Bytes& data) {
  size_t n = std::min<size_t>(value.size(), 0xFFFFFFFFu);
  appendInt(static_cast<uint32_t>(n), data);
  data.insert(data.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n));
}

void TallyProtocolData::appendTinyData(const Bytes& value, Bytes& data) {
  size_t n = std::min<size_t>(value.size(), 0xFF);
  appendByte(static_cast<int>(n), data);
  data.insert(data.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string TallyProtocolData::limitStringLength(const std::string& value) {
  // The test counts UTF-16 units, so multi-byte UTF-8 text is measured by units. A string of
  // exactly 255 units passes unchanged.
  if (detail::utf16Length(value) < kStringLimit) return value;
  return detail::utf16Prefix(value, kStringLimit - 1);
}

int64_t TallyProtocolData::timeIntervalFrom(const std::optional<plat::Date>& from,
                                            const std::optional<plat::Date>& to) {
  // An absent date gives 0, the same value as two equal dates, so a caller cannot tell the two
  // cases apart from the result.
  if (!from || !to) return 0;
  return millis(to->secondsSince1970 - from->secondsSince1970);
}

}  // namespace analytics
