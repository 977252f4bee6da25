/*
 * Tests Uuid's text form and its random values: sixteen bytes print as upper-case hex in groups of
 * 8-4-4-4-12, and random values carry the version 4 and RFC 4122 variant bits.
 */
#include "platform/core/Uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(UuidTest, TextIsUpperCaseHexInCanonicalGroups) {
  const plat::Uuid::Bytes b{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                            0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(plat::Uuid(b).string(), "00112233-4455-6677-8899-AABBCCDDEEFF");
  EXPECT_EQ(plat::Uuid::stringFromBytes(b.data()), "00112233-4455-6677-8899-AABBCCDDEEFF");
}

TEST(UuidTest, RandomValuesAreVersionFourAndDiffer) {
  // Upper-case hex digits with "-" after 8, 12, 16 and 20 of them.
  const auto canonical = [](const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Counting the dashes themselves, dashes after 8, 12, 16 and 20 digits fall at indices 8,
      // 13, 18 and 23.
      const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      const char c = s[i];
      if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    // Index 14 is the version digit. Index 19 holds the variant bits 10 as its top two, so it can
    // only be 8, 9, A or B.
    return s[14] == '4' && (s[19] == '8' || s[19] == '9' || s[19] == 'A' || s[19] == 'B');
  };
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string s = plat::Uuid::randomString();
    EXPECT_TRUE(canonical(s)) << s;
    seen.insert(s);
  }
  // Sixty-four random strings must all differ.
  EXPECT_EQ(seen.size(), 64u);
  const plat::Uuid u = plat::Uuid::random();
  // The version is the high nibble of byte 6. The variant is the top two bits of byte 8, which
  // must be binary 10 (0x80 after masking with 0xC0).
  EXPECT_EQ(u.bytes()[6] >> 4, 4);
  EXPECT_EQ(u.bytes()[8] & 0xC0, 0x80);
}

}  // namespace
