/*
 * Checks ConverUtil's byte conversions. Base64 text is built from 3-byte groups, with a space
 * after every 15 groups. Bytes are written as hex in lower or upper case. Hex text is parsed back
 * into bytes, or into an error with a domain and a code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ConverUtil.h"
#include "platform/core/Log.h"

namespace {

// The string's length goes with it, so the embedded NUL in the last Base64 case is encoded, not
// dropped.
plat::Data converUtilBytes(const std::string& s) { return plat::Data(s); }

TEST(ConverUtilTest, Base64GroupsPaddingAndSpaces) {
  struct Case {
    // One or two leftover bytes pad to four characters with two or one '='; three bytes fill a
    // group exactly, as "abc" gives "YWJj".
    std::string in, out;
  } cases[] = {
      {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {std::string("\0\xff\x80", 3), "AP+A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(net::ConverUtil::base64Encoding(converUtilBytes(c.in)), c.out) << c.in;
  }
  // 45 bytes make exactly 15 groups: 60 characters and one space.
  const std::string g45 = net::ConverUtil::base64Encoding(converUtilBytes(std::string(45, 'a')));
  ASSERT_EQ(g45.size(), 61u);
  EXPECT_EQ(g45.back(), ' ');
  EXPECT_EQ(g45.find(' '), 60u);
  // One byte more: the same, then "YQ==".
  const std::string g46 = net::ConverUtil::base64Encoding(converUtilBytes(std::string(46, 'a')));
  EXPECT_EQ(g46, g45 + "YQ==");
  // 90 bytes: two full lines, each followed by a space.
  const std::string g90 = net::ConverUtil::base64Encoding(converUtilBytes(std::string(90, 'a')));
  EXPECT_EQ(g90, g45 + g45);
}

TEST(ConverUtilTest, BytesToHexInBothCasesAndLogsIt) {
  plat::LogCapture log;
  // The two calls differ only in letter case; the log line checked carries the lowercase result.
  EXPECT_EQ(net::ConverUtil::parseByte2HexString("\x0a\xff"), "0aff");
  EXPECT_EQ(net::ConverUtil::parseByteArray2HexString("\x0a\xff"), "0AFF");
  EXPECT_TRUE(log.contains("bytes 的16进制数为:0aff"));
  // Null and empty input both give an empty string.
  EXPECT_EQ(net::ConverUtil::parseByte2HexString(nullptr), "");
  EXPECT_EQ(net::ConverUtil::parseByte2HexString(""), "");
  EXPECT_EQ(net::ConverUtil::parseByteArray2HexString("\x01\x7f\x80"), "017F80");
}

TEST(ConverUtilTest, HexToBytes) {
  struct Case {
    std::string in;
    std::vector<uint8_t> out;
  } cases[] = {
      {"1b", {27}},
      {"1B", {27}},
      {"ff00", {255, 0}},
      {"", {}},
      {"0123456789abcdefABCDEF", {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xab, 0xcd, 0xef}},
  };
  for (const auto& c : cases) {
    // An empty string parses to no bytes, and upper- and lower-case hex digits read the same.
    auto r = net::ConverUtil::parseHexToByteArray(c.in);
    ASSERT_TRUE(r) << c.in;
    EXPECT_EQ(r->bytes, c.out) << c.in;
  }
}

TEST(ConverUtilTest, HexRejectsBadInput) {
  struct Case {
    std::string in;
    long code;
  } cases[] = {
      {"1", net::ConverUtil::OddLength},   {"abc", net::ConverUtil::OddLength},
      {"zz", net::ConverUtil::NotHexDigit}, {"1g", net::ConverUtil::NotHexDigit},
      {"0x1f", net::ConverUtil::NotHexDigit}, {"1f 2", net::ConverUtil::NotHexDigit},
      {"1f-2", net::ConverUtil::NotHexDigit}, {std::string("1\0", 2), net::ConverUtil::NotHexDigit},
      {"\xc3\xa9", net::ConverUtil::NotHexDigit},
  };
  for (const auto& c : cases) {
    auto r = net::ConverUtil::parseHexToByteArray(c.in);
    ASSERT_FALSE(r) << c.in;
    // Every failure carries the "ConverUtil" domain.
    EXPECT_EQ(r.error().domain(), "ConverUtil");
    EXPECT_EQ(r.error().code(), c.code) << c.in;
  }
}

}  // namespace
