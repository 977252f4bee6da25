// The OAuth header against signatures worked out apart from this code for
// fixed keys, nonce and time, and the base string's order and escaping.

#include <gtest/gtest.h>

#include <algorithm>

#include "share/tumblr/TBOAuth.h"

namespace {

using tumblr::TBOAuth;

// The timestamp is written rounded, with six decimals: 1299999999.6 becomes 1300000000.000000 in
// both base strings.
constexpr double kTime = 1299999999.6;  // rounds to 1300000000

// This counts header parameters by their commas. It works because escaped values hold no raw
// comma.
size_t pieces(const std::string& header) { return size_t(std::count(header.begin(), header.end(), ',')) + 1; }

TEST(TBOAuth, SignsAPostWithItsTextParametersAndToken) {
  TBOAuth oauth("https://api.tumblr.com/v2/blog/demo.tumblr.com/post", "POST",
                {{"caption", "Hi there"}, {"type", "photo"}, {"api_key", "ck-1234"}}, "NONCE-1", "ck-1234", "cs-5678",
                "tok", "tsec", kTime);
  // The body parameters are sorted in with the oauth ones. "Hi there" is escaped once as a value
  // (Hi%20there) and again inside the base string (Hi%2520there).
  EXPECT_EQ(oauth.baseString(),
            "POST&https%3A%2F%2Fapi.tumblr.com%2Fv2%2Fblog%2Fdemo.tumblr.com%2Fpost&api_key%3Dck-1234%26caption%3DHi%"
            "2520there%26oauth_consumer_key%3Dck-1234%26oauth_nonce%3DNONCE-1%26oauth_signature_method%3DHMAC-SHA1%"
            "26oauth_timestamp%3D1300000000.000000%26oauth_token%3Dtok%26oauth_version%3D1.0%26type%3Dphoto");
  const std::string& h = oauth.headerString();
  EXPECT_EQ(h.rfind("OAuth ", 0), 0u);
  // Parameters are joined by a bare comma, with no space after it.
  EXPECT_EQ(h.find(", "), std::string::npos);
  // The seven pieces are the consumer key, nonce, signature, signature method, timestamp, token
  // and version.
  EXPECT_EQ(pieces(h), 7u);
  EXPECT_NE(h.find("oauth_signature=\"imG7n0WVzrvzzSCKw3oc6VXtCgU%3D\""), std::string::npos) << h;
  EXPECT_NE(h.find("oauth_timestamp=\"1300000000.000000\""), std::string::npos);
  EXPECT_NE(h.find("oauth_token=\"tok\""), std::string::npos);
  EXPECT_NE(h.find("oauth_nonce=\"NONCE-1\""), std::string::npos);
  EXPECT_EQ(h.find("realm"), std::string::npos);
}

// The query is cut from the URL in the base string and its pairs are decoded, then escaped twice:
// x=a%20b becomes a b, then a%2520b.
TEST(TBOAuth, AGetSignsItsDecodedQueryWithoutTokenOrTokenSecret) {
  TBOAuth oauth("https://api.tumblr.com/v2/user/info?api_key=ck-1234&x=a%20b", "GET", {}, "N2", "ck-1234", "cs-5678",
                "", "", kTime);
  EXPECT_EQ(oauth.baseString(),
            "GET&https%3A%2F%2Fapi.tumblr.com%2Fv2%2Fuser%2Finfo&api_key%3Dck-1234%26oauth_consumer_key%3Dck-1234%"
            "26oauth_nonce%3DN2%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1300000000.000000%26oauth_"
            "version%3D1.0%26x%3Da%2520b");
  // With an empty token there is no oauth_token, so only six pieces remain.
  EXPECT_EQ(pieces(oauth.headerString()), 6u);
  EXPECT_EQ(oauth.headerString().find("oauth_token"), std::string::npos);
  EXPECT_NE(oauth.headerString().find("oauth_signature=\"TFQW5U6cWDCOCfUdOnRgU5TzoNE%3D\""), std::string::npos);
}

// "a", "oauth_b" and "Z" sort regardless of case. A body value overrides a query value of the same
// name, and an array expands to repeated pairs.
TEST(TBOAuth, BaseStringMergesSourcesInOrderAndEscapesTwice) {
  const struct {
    const char* what;
    plat::Dictionary oauth, query, post;
    const char* pairs;  // the escaped pair text at the end of the base string
  } cases[] = {
      {"sorted without regard to case", {{"oauth_b", "1"}}, {{"Z", "2"}, {"a", "3"}}, {}, "a%3D3%26oauth_b%3D1%26Z%3D2"},
      {"a post parameter replaces a query one", {}, {{"k", "query"}}, {{"k", "post"}}, "k%3Dpost"},
      {"a repeated query name is repeated", {}, {{"t", plat::Array{"x", "y"}}}, {}, "t%3Dx%26t%3Dy"},
      {"reserved characters escaped twice", {}, {}, {{"v", "a&b=c/d"}}, "v%3Da%2526b%253Dc%252Fd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tumblr::TBOAuthBaseString("http://h/p", "POST", c.oauth, c.query, c.post),
              std::string("POST&http%3A%2F%2Fh%2Fp&") + c.pairs);
  }
  // With no token secret the key is the consumer secret and "&".
  EXPECT_EQ(tumblr::TBOAuthSignature("text", "secret", ""), "CSsznmHCKrLyggwZVGUnoL21zhO=");
}

}  // namespace
