/*
 * Tests URL parsing, relative-reference resolution and the refusal of references that would break
 * an HTTP request line. Parsing lowercases the scheme and host, splits user info and port, and
 * builds a request target from the path and query.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/net/Url.h"

using plat::Url;

namespace {

TEST(Url, ParsesParts) {
  // The fragment is left out of requestTarget and absoluteString, and the user info is dropped by
  // absoluteStringWithoutUserInfo.
  auto u = Url::parse("HTTPS://user:pw@Example.COM:8443/a/b?x=1#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme(), "https");
  EXPECT_EQ(u->user(), "user");
  EXPECT_EQ(u->password(), "pw");
  EXPECT_EQ(u->host(), "example.com");
  EXPECT_EQ(u->port(), 8443);
  EXPECT_EQ(u->requestTarget(), "/a/b?x=1");
  EXPECT_EQ(u->absoluteStringWithoutUserInfo(), "https://example.com:8443/a/b?x=1");
  // A URL without a path gets "/" as its target.
  EXPECT_EQ(Url::parse("http://h")->requestTarget(), "/");
  // hostName strips the IPv6 brackets.
  EXPECT_EQ(Url::parse("http://[::1]:81/")->hostName(), "::1");
  // Refused: no scheme or host, port 0 or above 65535, and a space in the host.
  for (const char* bad : {"", "nohost", "http:/x", "http://", "http://h:0/", "http://h:99999/", "http://a b/"})
    EXPECT_FALSE(Url::parse(bad)) << bad;
}

TEST(Url, ResolvesReferences) {
  auto base = *Url::parse("http://h/a/b/c?q");
  struct Case {
    const char* ref;
    const char* expected;
  } cases[] = {
      {"d", "http://h/a/b/d"},          {"../d", "http://h/a/d"},        {"/x/./y/../z", "http://h/x/z"},
      {"?n", "http://h/a/b/c?n"},       {"//other/p", "http://other/p"}, {"https://s/", "https://s/"},
      {"", "http://h/a/b/c?q"},         {"../../../../g", "http://h/g"},
  };
  // Base "/a/b/c?q": "" keeps the query, "?n" replaces only the query, and extra ".." segments
  // stop at the root, as in "../../../../g".
  for (const auto& c : cases) EXPECT_EQ(base.resolve(c.ref)->absoluteString(), c.expected) << c.ref;
}

// A reference, relative or absolute, with a byte that would end or split the
// request line it is written into is refused; bytes past ASCII are
// percent-encoded.
TEST(Url, RefusesReferencesThatWouldBreakTheRequestLine) {
  auto base = *Url::parse("http://h/a/b");
  for (const std::string& bad : {std::string("/a HTTP/1.0"), std::string("/a HTTP/1.0\rX-Injected: 1 x"),
                                std::string("/a\nX: 1"), std::string("/a\0b", 4), std::string("x\ty"),
                                std::string("?q=1 2"), std::string("#f\x7F"), std::string("http://h/a b"),
                                std::string("//other/a\r"), std::string("/a\rb"), std::string("/a\nb")})
    EXPECT_FALSE(base.resolve(bad)) << bad;
  // Each UTF-8 byte is encoded separately with uppercase hex, in the path and in the query.
  EXPECT_EQ(base.resolve("/caf\xC3\xA9?n=\xC3\xA9")->requestTarget(), "/caf%C3%A9?n=%C3%A9");
  EXPECT_EQ(base.resolve("http://other/\xC3\xA9")->absoluteString(), "http://other/%C3%A9");
}

}  // namespace
