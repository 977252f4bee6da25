/*
 * Checks FKUtilities against fixed answers: percent-escaping with an extra set of characters, MD5
 * and HMAC-SHA1 digests, UUID strings, strict query parsing that does not decode, and reading the
 * token and verifier from an OAuth callback URL. Each function is tested on its own, with no
 * shared state.
 */
#include <gtest/gtest.h>

#include <string>

#include "share/flickr/FKUtilities.h"

namespace {

using namespace share::flickr;

// The extra set adds characters to escape. With "&", the "=", "+", "/", "?", ":" and ";" stay as
// they are, and UTF-8 bytes are escaped one byte at a time.
TEST(FKUtilities, PercentEscapingKeepsOrEscapesByItsSet) {
  struct Case {
    std::string text, extra, expected;
  } cases[] = {
      {"a b&c=d", "&", "a%20b%26c=d"},
      {"=+/?:;", "&", "=+/?:;"},
      {"caf\xC3\xA9 100%", "&", "caf%C3%A9%20100%25"},
      // The OAuth set leaves only letters, digits and "-._".
      {"aZ9-._~!*'()", std::string(kFKOAuthEscapedCharacters), "aZ9-._%7E%21%2A%27%28%29"},
      {"http://h/p?q=1&r", std::string(kFKOAuthEscapedCharacters), "http%3A%2F%2Fh%2Fp%3Fq%3D1%26r"},
  };
  for (auto& c : cases) EXPECT_EQ(FKPercentEscapeWithChars(c.text, c.extra), c.expected) << c.text;
  EXPECT_EQ(FKPercentEscape("a b&c=d"), "a%20b%26c=d");
  // Pins the size of the OAuth escape set.
  EXPECT_EQ(kFKOAuthEscapedCharacters.size(), 28u);
}

TEST(FKUtilities, DigestsAndSignaturesMatchKnownAnswers) {
  EXPECT_EQ(FKMD5HexDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // Bytes after a zero byte do not count.
  EXPECT_EQ(FKMD5HexDigest(std::string("abc\0def", 7)), FKMD5HexDigest("abc"));
  // RFC 2202 test case 2, and the 80-byte key of case 6 (hashed first).
  EXPECT_EQ(FKSignHMACSHA1Base64("Jefe", "what do ya want for nothing?"), "7/zfauXrL6LSdBbV8YTfnCWafHk=");
  EXPECT_EQ(FKSignHMACSHA1Base64(std::string(80, '\xAA'), "Test Using Larger Than Block-Size Key - Hash Key First"),
            "qkrl4VJy0A6VcFY3zoo7Ve1AIRI=");
  // A 64-byte key is used as it is, a 65-byte one through its digest.
  std::string key64(64, 'k'), key65(65, 'k');
  // A key of exactly 64 bytes fits the block and is used directly, so its signature differs from
  // one made with its digest.
  EXPECT_NE(FKSignHMACSHA1Base64(key64, "m"), FKSignHMACSHA1Base64(FKSHA1Digest(key64), "m"));
  // A 65-byte key is longer than the block, so it is replaced by its SHA-1 digest and both calls
  // sign alike.
  EXPECT_EQ(FKSignHMACSHA1Base64(key65, "m"), FKSignHMACSHA1Base64(FKSHA1Digest(key65), "m"));
  // A 20-byte SHA-1 result in padded Base64 is always 28 characters, even for an empty key and
  // message.
  EXPECT_EQ(FKSignHMACSHA1Base64("", "").size(), 28u);
  EXPECT_EQ(FKSHA1Digest("abc").size(), 20u);
  std::string uuid = FKNewUUIDString();
  EXPECT_EQ(uuid.size(), 36u);
  EXPECT_NE(uuid, FKNewUUIDString());
}

// Values keep their escapes, and a repeated key keeps its last value. An empty string, a pair
// without "=", and a pair with two "=" are each refused as a whole.
TEST(FKUtilities, QueryParametersAreReadStrictlyAndWithoutDecoding) {
  auto two = FKParseQueryParameters("a=1&b=x%20y");
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, (FKQueryParameters{{"a", "1"}, {"b", "x%20y"}}));
  EXPECT_EQ(*FKParseQueryParameters("a="), (FKQueryParameters{{"a", ""}}));
  EXPECT_EQ(*FKParseQueryParameters("a=1&a=2"), (FKQueryParameters{{"a", "2"}}));
  for (const char* refused : {"", "a=1&b", "a=1=2", "a"}) EXPECT_FALSE(FKParseQueryParameters(refused)) << refused;
}

// Succeeds only when the URL starts with the callback exactly, scheme case included, and carries
// both oauth_token and oauth_verifier. Other parameters may appear. On any refusal both outputs
// keep their previous values.
TEST(FKUtilities, CallbackUrlGivesTokenAndVerifierOnlyWhenWhole) {
  std::string token = "unchanged", verifier = "unchanged";
  EXPECT_TRUE(FKExtractOAuthCallback("vivoruvi://auth?oauth_token=t%2B1&x=y&oauth_verifier=v-2", "vivoruvi://auth",
                                     &token, &verifier));
  EXPECT_EQ(token, "t%2B1");
  EXPECT_EQ(verifier, "v-2");
  for (const char* refused : {"vivoruvi://auth", "vivoruvi://auth?", "vivoruvi://auth?oauth_token=t",
                              "other://auth?oauth_token=t&oauth_verifier=v", "VIVORUVI://auth?oauth_token=t&oauth_verifier=v",
                              "vivoruvi://auth?oauth_token=t&oauth_verifier=v&bad"}) {
    std::string t = "kept", v = "kept";
    EXPECT_FALSE(FKExtractOAuthCallback(refused, "vivoruvi://auth", &t, &v)) << refused;
    EXPECT_EQ(t, "kept");
    EXPECT_EQ(v, "kept");
  }
}

// A null output pointer aborts with a message that names the missing argument, instead of
// returning false.
TEST(FKUtilitiesDeathTest, CallbackReaderNeedsBothPlaces) {
  std::string place;
  EXPECT_DEATH(FKExtractOAuthCallback("vivoruvi://auth?a=b", "vivoruvi://auth", nullptr, &place),
               "FKExtractOAuthCallback: outRequestToken cannot be nil");
  EXPECT_DEATH(FKExtractOAuthCallback("vivoruvi://auth?a=b", "vivoruvi://auth", &place, nullptr),
               "FKExtractOAuthCallback: outVerifier cannot be nil");
}

}  // namespace
