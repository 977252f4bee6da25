#include <gtest/gtest.h>

#include <string>

#include "platform/net/ProxySettings.h"
#include "platform/net/Url.h"

using plat::Url;

namespace {

TEST(Url, ParsesParts) {
  auto u = Url::parse("HTTPS://user:pw@Example.COM:8443/a/b?x=1#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme(), "https");
  EXPECT_EQ(u->user(), "user");
  EXPECT_EQ(u->password(), "pw");
  EXPECT_EQ(u->host(), "example.com");
  EXPECT_EQ(u->port(), 8443);
  EXPECT_EQ(u->requestTarget(), "/a/b?x=1");
  EXPECT_EQ(u->absoluteStringWithoutUserInfo(), "https://example.com:8443/a/b?x=1");
  EXPECT_EQ(Url::parse("http://h")->requestTarget(), "/");
  EXPECT_EQ(Url::parse("http://[::1]:81/")->hostName(), "::1");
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
  EXPECT_EQ(base.resolve("/caf\xC3\xA9?n=\xC3\xA9")->requestTarget(), "/caf%C3%A9?n=%C3%A9");
  EXPECT_EQ(base.resolve("http://other/\xC3\xA9")->absoluteString(), "http://other/%C3%A9");
}

TEST(ProxySettings, ChoosesBySchemeAndExclusions) {
  auto http = *Url::parse("http://api.example.com/");
  auto https = *Url::parse("https://api.example.com/");
  auto p = plat::ProxySettings::proxyForUrl(http, "http://u:s@proxy:3128", "", "");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->host, "proxy");
  EXPECT_EQ(p->port, 3128);
  EXPECT_EQ(p->user, "u");
  EXPECT_FALSE(plat::ProxySettings::proxyForUrl(https, "http://proxy:3128", "", ""));
  EXPECT_EQ(plat::ProxySettings::proxyForUrl(https, "", "sproxy", "")->port, 8080);
  EXPECT_FALSE(plat::ProxySettings::proxyForUrl(http, "proxy:1", "", "localhost, .example.com"));
  EXPECT_FALSE(plat::ProxySettings::proxyForUrl(http, "proxy:1", "", "*"));
  EXPECT_TRUE(plat::ProxySettings::proxyForUrl(http, "proxy:1", "", "ample.com"));
  EXPECT_FALSE(plat::ProxySettings::proxyForUrl(*Url::parse("http://127.0.0.1:8080/"), "proxy:1", "", ""));
}

// Loopback is an address, not a name's first letters; `no_proxy` entries as
// people write them.
TEST(ProxySettings, DecidesProxyOrDirectPerHostAndNoProxyEntry) {
  enum Way : bool { Direct = false, Proxy = true };
  const struct {
    const char* url;
    const char* noProxy;
    Way way;
  } cases[] = {
      {"http://127.0.0.1/", "", Direct},
      {"http://127.9.8.7/", "", Direct},
      {"http://[::1]/", "", Direct},
      {"http://[::ffff:127.0.0.1]/", "", Direct},
      {"http://[0:0:0:0:0:0:0:1]/", "", Direct},
      {"http://localhost/", "", Direct},
      {"http://localhost./", "", Direct},
      {"http://127.example.test/", "", Proxy},
      {"http://128.0.0.1/", "", Proxy},
      {"http://any.host/", "*", Direct},
      {"http://intranet.corp/", "corp", Direct},
      {"http://intranet.corp/", ".corp", Direct},
      {"http://intranet.corp/", "corp.", Direct},
      {"http://intranet.corp./", "corp", Direct},
      {"http://intranet.corp./", ".corp.", Direct},
      {"http://corp/", ".corp", Direct},
      {"http://notcorp/", "corp", Proxy},
      {"http://intranet.corp:8080/", "corp:8080", Direct},
      {"http://intranet.corp:8081/", "corp:8080", Proxy},
      {"http://10.1.2.3/", "10.1.2.3", Direct},
      {"http://10.1.2.3:81/", "10.1.2.3:81", Direct},
      {"http://10.1.2.30/", "10.1.2.3", Proxy},
      {"http://[2001:db8::1]/", "2001:db8::1", Direct},
      {"http://[2001:db8::1]/", "[2001:db8::1]", Direct},
      {"http://[2001:db8::1]:81/", "[2001:db8::1]:81", Direct},
      {"http://[2001:db8::1]:82/", "[2001:db8::1]:81", Proxy},
      {"http://[2001:db8::1]/", "2001:DB8:0::1", Direct},
      {"http://[2001:db8::2]/", "2001:db8::1", Proxy},
      {"http://2001.db8.test/", "2001:db8::1", Proxy},
      {"http://name.ending.in.dot./", ".", Proxy},
      {"http://name.ending.in.dot./", "::1", Proxy},
      {"http://name./", ", ,", Proxy},
      {"http://a.test/", " b.test , a.test ", Direct},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " no_proxy=" + c.noProxy);
    auto url = Url::parse(c.url);
    ASSERT_TRUE(url);
    EXPECT_EQ(plat::ProxySettings::proxyForUrl(*url, "http://proxy:1", "", c.noProxy).has_value(), bool(c.way));
  }
}

}  // namespace
