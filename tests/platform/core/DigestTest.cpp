#include "platform/core/Digest.h"

#include <gtest/gtest.h>

namespace {

TEST(Digest, Md5AndSha1KnownValues) {
  EXPECT_EQ(plat::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(plat::sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(plat::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(plat::sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(plat::sha1("abc").size(), 20u);
  EXPECT_EQ(plat::hexString(std::string("\x00\xff\x10", 3)), "00ff10");
}

struct HmacCase {
  std::string key, data, hex;
};

// RFC 2202, section 3: the HMAC-SHA1 test cases, including the 80-byte keys
// that are hashed first; plus keys on both sides of the 64-byte block.
TEST(Digest, HmacSha1Rfc2202) {
  const HmacCase cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
       std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::hmacSha1Hex(c.key, c.data), c.hex) << c.data;
}

// A 64-byte key is used as it stands, a 65-byte key is hashed first: so a
// 65-byte key equals its own SHA-1 as key, and a 64-byte key does not.
TEST(Digest, HmacSha1KeyBlockBoundary) {
  const std::string k64(64, 'k'), k65(65, 'k'), msg = "boundary";
  EXPECT_EQ(plat::hmacSha1(k65, msg), plat::hmacSha1(plat::sha1(k65), msg));
  EXPECT_NE(plat::hmacSha1(k64, msg), plat::hmacSha1(plat::sha1(k64), msg));
  // A key shorter than the block is padded with zeros.
  EXPECT_EQ(plat::hmacSha1("k", msg), plat::hmacSha1(std::string("k\0\0", 3), msg));
  EXPECT_EQ(plat::hmacSha1(k64, msg).size(), 20u);
  EXPECT_NE(plat::hmacSha1(k64, msg), plat::hmacSha1(k65, msg));
}

}  // namespace
