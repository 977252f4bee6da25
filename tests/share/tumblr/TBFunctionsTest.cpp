// The Tumblr client's query text, escaping and blog addresses, as tables.

#include <gtest/gtest.h>

#include "share/tumblr/TBFunctions.h"
#include "support/TestEnvironment.h"

namespace {

using tumblr::TBBlogHostName;
using tumblr::TBBlogPath;
using tumblr::TBBuildQuery;
using tumblr::TBEscapeValue;
using tumblr::TBParseQuery;

// Only letters, digits and -._~ pass through unchanged. Every other byte, including each byte of
// UTF-8 é, becomes %XX in uppercase hex, and numbers are written as their decimal text.
TEST(TBFunctions, EscapingKeepsOnlyUnreservedCharacters) {
  const struct {
    plat::Value value;
    const char* escaped;
  } cases[] = {
      {"aZ09-._~", "aZ09-._~"},
      {"a b", "a%20b"},
      {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
      {"\xC3\xA9", "%C3%A9"},
      {"tumblr://tumblr-authorize", "tumblr%3A%2F%2Ftumblr-authorize"},
      {42, "42"},
      {1.5, "1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(TBEscapeValue(c.value), c.escaped);
}

TEST(TBFunctions, QueriesAreReadAndWritten) {
  // A repeated "a" collects into an array in order. "b" with no '=' and "c=3=4" are dropped,
  // leaving two keys. "+" stays a literal plus, and %2B decodes to "+".
  plat::Dictionary parsed = TBParseQuery("a=1&a=2&b&c=3=4&d=x%20y%2B1+2&a=3");
  EXPECT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed["a"], plat::Value(plat::Array{"1", "2", "3"}));
  EXPECT_EQ(parsed["d"], plat::Value("x y+1+2"));
  EXPECT_TRUE(TBParseQuery("").empty());

  // Keys are sorted without regard to case ("a" before "B"), and arrays are repeated. Null values
  // and empty keys are dropped, and an empty dictionary gives an empty string.
  const struct {
    plat::Dictionary parameters;
    const char* query;
  } cases[] = {
      {{{"B", "2"}, {"a", plat::Array{"x", "y"}}}, "a=x&a=y&B=2"},
      {{{"caption", "Hi there"}, {"type", "photo"}}, "caption=Hi%20there&type=photo"},
      {{{"q", "a&b=c"}}, "q=a%26b%3Dc"},
      {{{"gone", nullptr}, {"", "x"}, {"kept", "1"}}, "kept=1"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TBBuildQuery(c.parameters), c.query);
}

TEST(TBFunctions, BlogNamesBecomeHostsAndOneEscapedPathSegment) {
  vxtest::TestEnvironment env;
  EXPECT_EQ(TBBlogHostName("vexlo"), "vexlo.tumblr.com");
  EXPECT_EQ(TBBlogHostName("photos.example.org"), "photos.example.org");
  EXPECT_EQ(TBBlogHostName(""), std::nullopt);
  EXPECT_EQ(TBBlogPath("vexlo.tumblr.com", "post"), "blog/vexlo.tumblr.com/post");
  // A name cannot reach another path or carry a query of its own.
  EXPECT_EQ(TBBlogPath(*TBBlogHostName("../user/info?x"), "post"), "blog/..%2Fuser%2Finfo%3Fx/post");
  EXPECT_EQ(TBBlogPath(*TBBlogHostName("me/info"), "post"), "blog/me%2Finfo.tumblr.com/post");
  // TBBlogPath escapes whatever host it is given, here '#' and the space.
  EXPECT_EQ(TBBlogPath("a#b c", "info"), "blog/a%23b%20c/info");
}

}  // namespace
