#include "net/Base64Codec.h"

#include <gtest/gtest.h>

using net::Base64Codec;

namespace {

std::string str(const std::optional<Base64Codec::Bytes>& b) { return b ? std::string(b->begin(), b->end()) : "<nil>"; }

TEST(Base64Codec, Rfc4648VectorsRoundTrip) {
  const std::pair<const char*, const char*> vectors[] = {
      {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (auto [plain, coded] : vectors) {
    std::string p(plain);
    EXPECT_EQ(Base64Codec::stringByEncodingBytes(p.data(), p.size()).value_or("<nil>"), coded) << plain;
    EXPECT_EQ(str(Base64Codec::decodeString(coded)), plain) << coded;
    EXPECT_EQ(str(Base64Codec::webSafeDecodeString(coded)), plain) << coded;
  }
}

TEST(Base64Codec, WebSafeAlphabetAndOptionalPadding) {
  const uint8_t bytes[] = {0xFB, 0xFF};
  EXPECT_EQ(Base64Codec::stringByEncodingBytes(bytes, 2).value(), "+/8=");
  EXPECT_EQ(Base64Codec::stringByWebSafeEncodingBytes(bytes, 2, true).value(), "-_8=");
  EXPECT_EQ(Base64Codec::stringByWebSafeEncodingBytes(bytes, 2, false).value(), "-_8");
  EXPECT_EQ(Base64Codec::webSafeDecodeString("-_8"), (Base64Codec::Bytes{0xFB, 0xFF}));
  // Each alphabet rejects the other's two characters; the standard decoder needs the pad.
  EXPECT_FALSE(Base64Codec::decodeString("-_8="));
  EXPECT_FALSE(Base64Codec::webSafeDecodeString("+/8="));
  EXPECT_FALSE(Base64Codec::decodeString("Zm8"));
  EXPECT_EQ(str(Base64Codec::webSafeDecodeString("Zm8")), "fo");
}

TEST(Base64Codec, DecodeRulesTable) {
  struct Case {
    const char* input;
    const char* standard;  // "<nil>" for failure
  } cases[] = {
      {"Zm9v\nYmFy", "foobar"},        // line break skipped
      {" Z m 9 v ", "foo"},             // spaces anywhere
      {"Zg= =", "f"},                   // white space between the two pads
      {"Zg==  \r\n", "f"},              // only skipped bytes after the pad
      {"Zh==", "<nil>"},                // spare bits not zero
      {"Zm9=", "<nil>"},                // spare bits not zero (3 characters)
      {"Z===", "<nil>"},                // one character and three pads
      {"Zg=", "<nil>"},                 // second pad missing
      {"Zg==Zg==", "<nil>"},            // data after the padding
      {"Zm9v!", "<nil>"},               // outside the alphabet
      {"Z", "<nil>"},                   // a lone character
      {"", "<nil>"},                    // empty input
      {"   ", "<nil>"},                 // nothing but white space: empty output
  };
  for (const auto& c : cases) EXPECT_EQ(str(Base64Codec::decodeString(c.input)), c.standard) << "'" << c.input << "'";
}

TEST(Base64Codec, NulEndsInputAndByteLevelSkips) {
  const uint8_t withNul[] = {'Z', 'm', '9', 'v', 0, '!', '!'};
  EXPECT_EQ(str(Base64Codec::decodeBytes(withNul, sizeof withNul)), "foo");
  const uint8_t withHighSpaces[] = {0xA0, 'Z', 'm', 0xFF, '9', 'v'};
  EXPECT_EQ(str(Base64Codec::decodeBytes(withHighSpaces, sizeof withHighSpaces)), "foo");
  // The string form rejects non-ASCII text outright.
  EXPECT_FALSE(Base64Codec::decodeString("Zm9v\xC3\xA9"));
}

TEST(Base64Codec, EmptyInputAndSmallBuffersFail) {
  EXPECT_FALSE(Base64Codec::encodeData({}));
  uint8_t out[3];
  const uint8_t in[] = {'a', 'b'};
  EXPECT_EQ(Base64Codec::baseEncode(in, 2, out, sizeof out, Base64Codec::Charset::Standard, true), 0u);
  EXPECT_EQ(Base64Codec::baseEncode(in, 2, out, sizeof out, Base64Codec::Charset::Standard, false), 3u);
}

TEST(Base64Codec, AllByteValuesRoundTrip) {
  Base64Codec::Bytes all(256 * 3 + 1);
  for (size_t i = 0; i < all.size(); ++i) all[i] = uint8_t(i * 7);
  for (size_t n : {1u, 2u, 3u, 100u, 769u}) {
    Base64Codec::Bytes part(all.begin(), all.begin() + n);
    EXPECT_EQ(Base64Codec::decodeData(*Base64Codec::encodeData(part)), part) << n;
    EXPECT_EQ(Base64Codec::webSafeDecodeData(*Base64Codec::webSafeEncodeData(part, false)), part) << n;
  }
}

}  // namespace
