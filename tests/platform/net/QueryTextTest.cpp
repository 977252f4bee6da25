#include "platform/net/PercentEscape.h"
#include "platform/net/QueryText.h"

#include <gtest/gtest.h>

namespace {

using plat::percentEscape;
using plat::percentUnescape;

// The 28 extra characters one OAuth signer escapes: only letters, digits and
// "-._" stay.
const std::string kStrictSet = "`~!@#$^&*()=+[]\\{}|;':\",/<>?";

TEST(PercentEscape, TableOfCases) {
  struct Case {
    std::string text, extra, escaped;
  };
  const Case cases[] = {
      {"", "", ""},
      {"abcXYZ019-._~", "", "abcXYZ019-._~"},
      {"a b&c=d", "&", "a%20b%26c=d"},
      {"a/b?c:d;e+f=g", "&", "a/b?c:d;e+f=g"},
      {"100%\"<>\\^`{|}", "", "100%25%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"\x01\x7f", "", "%01%7F"},
      {"caf\xc3\xa9", "", "caf%C3%A9"},
      {":/?#[]@!$&'()*+,;=", std::string(plat::kUrlReservedCharacters),
       "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
      {"a~b c", kStrictSet, "a%7Eb%20c"},
      {"-._", kStrictSet, "-._"},
  };
  for (const auto& c : cases) EXPECT_EQ(percentEscape(c.text, c.extra), c.escaped) << c.text;
}

TEST(PercentEscape, UnescapeRoundTripsAndRejectsMalformed) {
  for (std::string text : {"", "a b&c=d", "caf\xc3\xa9 / 100%", "~!*'()"}) {
    EXPECT_EQ(percentUnescape(percentEscape(text, plat::kUrlReservedCharacters)), text);
  }
  EXPECT_EQ(percentUnescape("a%2fb%2F"), "a/b/");
  EXPECT_EQ(percentUnescape("a+b"), "a+b");
  EXPECT_EQ(percentUnescape("a+b%20c", plat::PlusSign::AsSpace), "a b c");
  for (std::string bad : {"%", "%4", "a%zz", "%C3", "%FF%FE", "%ED%A0%80"}) {
    EXPECT_EQ(percentUnescape(bad), std::nullopt) << bad;
  }
}

TEST(QueryText, Build) {
  using plat::QueryItems;
  EXPECT_EQ(plat::buildQuery({}, plat::kUrlReservedCharacters), "");
  QueryItems items{{"b", "x y"}, {"a", "1"}, {"n&m", std::nullopt}};
  EXPECT_EQ(plat::buildQuery(items, plat::kUrlReservedCharacters), "b=x%20y&a=1&n%26m=");
  EXPECT_EQ(plat::buildQuery(items, plat::kUrlReservedCharacters, plat::SpaceEncoding::Plus), "b=x+y&a=1&n%26m=");
  EXPECT_EQ(plat::buildQuery({{"k", "a+b"}}, "", plat::SpaceEncoding::Plus), "k=a+b");
}

TEST(QueryText, LenientParse) {
  using plat::QueryDecoding;
  using plat::QueryItems;
  EXPECT_TRUE(plat::parseQuery("").empty());
  EXPECT_EQ(plat::parseQuery("a%20b=x%20y&flag&c=&&d=1=2"),
            (QueryItems{{"a%20b", "x y"}, {"flag", std::nullopt}, {"c", ""}, {"d", "1=2"}}));
  EXPECT_EQ(plat::parseQuery("a%20b=x%20y", QueryDecoding::None), (QueryItems{{"a%20b", "x%20y"}}));
  EXPECT_EQ(plat::parseQuery("a%20b=x%20y", QueryDecoding::NamesAndValues), (QueryItems{{"a b", "x y"}}));
  // A malformed escape leaves the text as it stands.
  EXPECT_EQ(plat::parseQuery("a=100%"), (QueryItems{{"a", "100%"}}));
}

TEST(QueryText, StrictParse) {
  using plat::QueryItems;
  EXPECT_EQ(plat::parseQueryStrict("oauth_token=t&oauth_token_secret=s%20"),
            (QueryItems{{"oauth_token", "t"}, {"oauth_token_secret", "s%20"}}));
  EXPECT_EQ(plat::parseQueryStrict("a="), (QueryItems{{"a", ""}}));
  for (std::string bad : {"", "a=1&b", "a=1=2", "a=1&&b=2"}) EXPECT_EQ(plat::parseQueryStrict(bad), std::nullopt) << bad;
}

}  // namespace
