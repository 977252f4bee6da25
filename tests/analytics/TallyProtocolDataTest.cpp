/*
 * Checks TallyProtocolData's encoders, which append big-endian numbers and length-prefixed strings
 * and byte blocks to a Bytes buffer, along with its string cut and time-interval helpers. Each
 * encoder case writes after one 0xAA marker byte, so the expected hex shows the encoder appends
 * without touching what is already there. Strings are cut to 255 UTF-16 units before their 2-byte
 * byte count is written, never splitting a surrogate pair, and sized blocks are capped at what
 * their count field can hold.
 */
#include "analytics/TallyProtocolData.h"

#include <gtest/gtest.h>

#include <functional>

#include "Hex.h"

namespace analytics {
namespace {

using analytics_test::hexOf;
using analytics_test::toHex;
using P = TallyProtocolData;

// One encoder case: a label for failures, the writes to run, and the hex expected after the marker
// byte.
struct EncoderCase {
  const char* name;
  std::function<void(Bytes&)> write;
  const char* hex;
};

TEST(TallyProtocolDataTest, EncodersWriteBigEndianFieldsByteForByte) {
  // Values wider than their field keep their low bits: 0x1ff as a byte is ff, and 0x12345 as u16
  // is 2345. Timestamps are milliseconds truncated toward zero: 1.9999 s gives 1999 and -1.5009 s
  // gives -1500. Strings carry a 2-byte byte count, and the short, large and tiny blocks carry 2-,
  // 4- and 1-byte counts.
  const EncoderCase cases[] = {
      {"byte -1", [](Bytes& d) { P::appendByte(-1, d); }, "ff"},
      {"byte 0x1ff keeps low bits", [](Bytes& d) { P::appendByte(0x1ff, d); }, "ff"},
      {"bool", [](Bytes& d) { P::appendBoolean(true, d); P::appendBoolean(false, d); }, "0100"},
      {"u16", [](Bytes& d) { P::appendUshort(0x1234, d); }, "1234"},
      {"u16 keeps low 16 bits", [](Bytes& d) { P::appendUshort(0x12345, d); }, "2345"},
      {"u32", [](Bytes& d) { P::appendInt(0xCAFEBABE, d); }, "cafebabe"},
      {"u64 -1", [](Bytes& d) { P::appendLong(-1, d); }, "ffffffffffffffff"},
      {"u64", [](Bytes& d) { P::appendLong(0x0102030405060708, d); }, "0102030405060708"},
      {"f32 0.5", [](Bytes& d) { P::appendFloat(0.5f, d); }, "3f000000"},
      {"f64 -2", [](Bytes& d) { P::appendDouble(-2.0, d); }, "c000000000000000"},
      {"timestamp truncates", [](Bytes& d) { P::appendTimestamp(plat::Date{1.9999}, d); }, "00000000000007cf"},
      {"timestamp before 1970 toward zero", [](Bytes& d) { P::appendTimestamp(plat::Date{-1.5009}, d); },
       "fffffffffffffa24"},
      {"absent timestamp", [](Bytes& d) { P::appendTimestamp(std::nullopt, d); }, "0000000000000000"},
      {"string", [](Bytes& d) { P::appendString(std::string("ab"), d); }, "00026162"},
      {"absent string", [](Bytes& d) { P::appendString(std::nullopt, d); }, "0000"},
      {"utf-8 string counts bytes", [](Bytes& d) { P::appendString(std::string("\xC3\xA9"), d); }, "0002c3a9"},
      {"short data", [](Bytes& d) { P::appendShortData(Bytes{1, 2, 3}, d); }, "0003010203"},
      {"large data", [](Bytes& d) { P::appendLargeData(Bytes{9}, d); }, "0000000109"},
      {"tiny data", [](Bytes& d) { P::appendTinyData(Bytes{7, 8}, d); }, "020708"},
  };
  for (const auto& c : cases) {
    // The marker byte must survive at the front of every result.
    Bytes d{0xAA};
    c.write(d);
    EXPECT_EQ(toHex(d), "aa" + hexOf(c.hex)) << c.name;
  }
}

TEST(TallyProtocolDataTest, SizedFieldsNeverWriteMoreBytesThanTheirCountSays) {
  // 70000 bytes is more than a 2-byte count can hold.
  Bytes big(70000, 0x11);
  Bytes d;
  P::appendShortData(big, d);
  // The block is cut to 0xFFFF bytes, and the count matches what was written.
  ASSERT_EQ(d.size(), 2u + 0xFFFF);
  EXPECT_EQ(d[0], 0xFF);
  EXPECT_EQ(d[1], 0xFF);
  d.clear();
  // For the 1-byte count, 300 bytes are cut to 255.
  P::appendTinyData(Bytes(300, 0x22), d);
  ASSERT_EQ(d.size(), 1u + 0xFF);
  EXPECT_EQ(d[0], 0xFF);
}

TEST(TallyProtocolDataTest, LongStringsAreCutTo255Utf16Units) {
  EXPECT_EQ(P::limitStringLength(std::string(255, 'a')).size(), 255u);
  EXPECT_EQ(P::limitStringLength(std::string(256, 'a')).size(), 255u);
  Bytes d;
  // ASCII is one unit per byte, so 300 characters are written as 255 bytes with count 00ff.
  P::appendString(std::string(300, 'x'), d);
  EXPECT_EQ(d.size(), 2u + 255u);
  EXPECT_EQ(d[0], 0x00);
  EXPECT_EQ(d[1], 0xFF);

  // 255 characters of a three-byte script stay whole: count 765.
  std::string kana;
  // Each character is three UTF-8 bytes but one UTF-16 unit, so 255 fit the unit limit while their
  // byte count, 765 or 0x02FD, is above 255.
  for (int i = 0; i < 255; ++i) kana += "\xE3\x81\x82";
  d.clear();
  P::appendString(kana, d);
  EXPECT_EQ(d[0], 0x02);
  EXPECT_EQ(d[1], 0xFD);
  EXPECT_EQ(d.size(), 2u + 765u);
  // One more makes 256 units: cut back to 255 characters.
  EXPECT_EQ(P::limitStringLength(kana + "\xE3\x81\x82"), kana);
}

TEST(TallyProtocolDataTest, ACutNeverSplitsASurrogatePair) {
  // Four UTF-8 bytes, written as a surrogate pair in UTF-16.
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  // 254 units, then a pair that would straddle the 255-unit cut.
  std::string s = std::string(254, 'a') + emoji + "b";
  // 254 units plus the pair would make 256, so the whole pair is dropped, along with what follows
  // it.
  EXPECT_EQ(P::limitStringLength(s), std::string(254, 'a'));
  // A pair that ends exactly at unit 255 is kept.
  std::string t = std::string(253, 'a') + emoji + "bc";
  // 253 units plus the pair make exactly 255, so the pair stays and only the trailing text goes.
  EXPECT_EQ(P::limitStringLength(t), std::string(253, 'a') + emoji);
  // Only pairs: 128 of them are 256 units, cut to 127 whole ones.
  std::string pairs;
  for (int i = 0; i < 128; ++i) pairs += emoji;
  // 127 pairs make 254 units, as one more pair would pass 255.
  EXPECT_EQ(P::limitStringLength(pairs), pairs.substr(0, 127 * 4));
}

TEST(TallyProtocolDataTest, IllFormedBytesCountAsOneUnitAndAreNeverHalved) {
  // Each 0xFF byte is invalid UTF-8 and counts as one unit, so 300 of them are cut to 255 bytes.
  std::string s(300, '\xFF');
  EXPECT_EQ(P::limitStringLength(s).size(), 255u);
  // A truncated sequence at the end counts byte by byte.
  EXPECT_EQ(P::limitStringLength("ab\xE3\x81"), "ab\xE3\x81");
}

TEST(TallyProtocolDataTest, TimeIntervalIsSignedMillisecondsAndZeroWithoutADate) {
  // The result is the second date minus the first in milliseconds, truncated, so 0.0019 s gives 1.
  EXPECT_EQ(P::timeIntervalFrom(plat::Date{100}, plat::Date{101.5}), 1500);
  EXPECT_EQ(P::timeIntervalFrom(plat::Date{101.5}, plat::Date{100}), -1500);
  EXPECT_EQ(P::timeIntervalFrom(plat::Date{0}, plat::Date{0.0019}), 1);
  EXPECT_EQ(P::timeIntervalFrom(std::nullopt, plat::Date{5}), 0);
  EXPECT_EQ(P::timeIntervalFrom(plat::Date{5}, std::nullopt), 0);
}

}  // namespace
}  // namespace analytics
