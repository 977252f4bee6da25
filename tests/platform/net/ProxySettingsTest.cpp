#include "platform/net/ProxySettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/net/Url.h"

using plat::ProxyChoice;
using plat::ProxySettings;
using plat::Url;

namespace {

// The proxy a choice names, or nothing for a direct connection; a refusal
// fails the calling test.
std::optional<plat::ProxyServer> proxyOf(const ProxyChoice& choice) {
  EXPECT_TRUE(choice.ok()) << (choice.ok() ? "" : choice.error().localizedDescription());
  return choice.ok() ? *choice : std::nullopt;
}

TEST(ProxySettings, ChoosesBySchemeAndExclusions) {
  auto http = *Url::parse("http://api.example.com/");
  auto https = *Url::parse("https://api.example.com/");
  auto p = proxyOf(ProxySettings::proxyForUrl(http, "http://u:s@proxy:3128", "", ""));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->host, "proxy");
  EXPECT_EQ(p->port, 3128);
  EXPECT_EQ(p->user, "u");
  EXPECT_FALSE(proxyOf(ProxySettings::proxyForUrl(https, "http://proxy:3128", "", "")));
  EXPECT_EQ(proxyOf(ProxySettings::proxyForUrl(https, "", "sproxy", ""))->port, 8080);
  EXPECT_FALSE(proxyOf(ProxySettings::proxyForUrl(http, "proxy:1", "", "localhost, .example.com")));
  EXPECT_FALSE(proxyOf(ProxySettings::proxyForUrl(http, "proxy:1", "", "*")));
  EXPECT_TRUE(proxyOf(ProxySettings::proxyForUrl(http, "proxy:1", "", "ample.com")));
  EXPECT_FALSE(proxyOf(ProxySettings::proxyForUrl(*Url::parse("http://127.0.0.1:8080/"), "proxy:1", "", "")));
}

// A setting is read as people write it: blanks around it dropped, the
// scheme optional and in any case, a trailing slash, an IPv6 literal.
TEST(ProxySettings, ReadsASettingAsPeopleWriteIt) {
  const struct {
    const char* value;
    const char* host;
    int port;
  } cases[] = {
      {" http://proxy:3128", "proxy", 3128},   {"http://proxy:3128 \t", "proxy", 3128},
      {"\tproxy:3128\t", "proxy", 3128},      {"HTTP://Proxy:3128/", "proxy", 3128},
      {"http://proxy", "proxy", 8080},        {"http://[2001:db8::5]:3128", "2001:db8::5", 3128},
  };
  const auto url = *Url::parse("https://api.example.com/");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto p = proxyOf(ProxySettings::proxyForUrl(url, "", c.value, ""));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->host, c.host);
    EXPECT_EQ(p->port, c.port);
  }
  EXPECT_FALSE(proxyOf(ProxySettings::proxyForUrl(url, "", " \t ", ""))) << "a blank value sets no proxy";
}

// The login is kept as written and decoded where it is used: "@ : / ? #"
// and spaces can only be given escaped.
TEST(ProxySettings, ALoginIsPercentDecoded) {
  const auto url = *Url::parse("http://api.example.com/");
  auto p = proxyOf(ProxySettings::proxyForUrl(url, "http://ann%40corp:p%3A%2F%3F%23%20s@proxy:3128", "", ""));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->host, "proxy");
  EXPECT_EQ(p->port, 3128);
  EXPECT_EQ(p->login(), (plat::HttpCredentials{"ann@corp", "p:/?# s", ""}));
  EXPECT_EQ((plat::ProxyServer{"proxy", 1, "ann", "p%40ss"}.login()), (plat::HttpCredentials{"ann", "p@ss", ""}));
  EXPECT_FALSE((plat::ProxyServer{"proxy", 1, "ann", "p%4"}.login()));
  EXPECT_FALSE((plat::ProxyServer{"proxy", 1, "", "pw"}.login()));
}

// A setting that cannot be read, or names a kind of proxy other than
// http://, is refused in a sentence that names the variable and what is
// wrong, and holds nothing of the login.
TEST(ProxySettings, RefusesASettingItCannotReadOrAKindOfProxyItDoesNotSpeak) {
  using plat::ProxySettingsError;
  const struct {
    const char* value;
    ProxySettingsError error;
    const char* wrong;
  } cases[] = {
      {"http://alice:s3cret@proxy:99999", ProxySettingsError::Unreadable, "its port is not a number from 1 to 65535"},
      {"http://alice:s3cret@proxy:0", ProxySettingsError::Unreadable, "its port is not a number from 1 to 65535"},
      {"http://alice:s3cret@proxy:31x8", ProxySettingsError::Unreadable, "its port is not a number from 1 to 65535"},
      {"http://alice:s3cret@:3128", ProxySettingsError::Unreadable, "it names no host"},
      {"http://alice:s3cret@", ProxySettingsError::Unreadable, "it names no host"},
      {"http://alice:s3cret@proxy:3128:1", ProxySettingsError::Unreadable, "it holds more than a host and a port"},
      {"http://alice:s3cret@proxy:3128/wpad.dat", ProxySettingsError::Unreadable,
       "it holds more than a host and a port"},
      {"http://alice:s3cret@proxy:3128?x", ProxySettingsError::Unreadable, "it holds more than a host and a port"},
      {"http://alice:s3 cret@proxy:3128", ProxySettingsError::Unreadable,
       "its login holds a space or a control character; a space is written %20"},
      {"http://pro xy:3128", ProxySettingsError::Unreadable, "it holds a space or a control character"},
      {"http://[2001:db8::zz]:3128", ProxySettingsError::Unreadable, "its host in brackets is not an IPv6 address"},
      {"http://alice:s3cret%zz@proxy:3128", ProxySettingsError::Unreadable,
       "its login does not decode as percent-escaped UTF-8 text"},
      {"alice:s3c://ret@proxy:3128", ProxySettingsError::Unreadable, "it does not begin with a scheme such as http://"},
      {"https://alice:s3cret@proxy:3128", ProxySettingsError::UnsupportedKind, "names a proxy of the kind https://"},
      {"HTTPS://alice:s3cret@proxy", ProxySettingsError::UnsupportedKind, "names a proxy of the kind https://"},
      {"socks5://alice:s3cret@proxy:1080", ProxySettingsError::UnsupportedKind, "names a proxy of the kind socks5://"},
      {"socks5h://proxy:1080", ProxySettingsError::UnsupportedKind, "names a proxy of the kind socks5h://"},
      {"socks4://proxy:1080", ProxySettingsError::UnsupportedKind, "names a proxy of the kind socks4://"},
  };
  const auto url = *Url::parse("https://api.example.com/");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const ProxyChoice choice = ProxySettings::proxyForUrl(url, "", c.value, "");
    ASSERT_FALSE(choice.ok()) << "read as " << (*choice ? (*choice)->host : "a direct connection");
    EXPECT_EQ(choice.error().domain(), plat::kProxySettingsErrorDomain);
    EXPECT_EQ(choice.error().code(), long(c.error));
    const std::string why = choice.error().localizedDescription();
    EXPECT_EQ(why.rfind("The proxy setting https_proxy ", 0), 0u) << why;
    EXPECT_NE(why.find(c.wrong), std::string::npos) << why;
    if (c.error == ProxySettingsError::UnsupportedKind) {
      EXPECT_NE(why.find("which is not supported (only http:// proxies are)"), std::string::npos) << why;
    }
    for (const char* secret : {"s3c", "cret", "alice"}) EXPECT_EQ(why.find(secret), std::string::npos) << why;
  }
  // Only what the setting would serve is refused: this machine and the
  // hosts no_proxy names are still reached directly.
  EXPECT_FALSE(proxyOf(ProxySettings::proxyForUrl(*Url::parse("https://localhost/"), "", "socks5://p:1", "")));
  EXPECT_FALSE(proxyOf(ProxySettings::proxyForUrl(url, "", "http://p:99999", "example.com")));
  EXPECT_FALSE(ProxySettings::proxyForUrl(*Url::parse("http://api.example.com/"), "socks5://p:1", "", "").ok());
}

// Loopback is an address, not a name's first letters; `no_proxy` entries as
// people write them. A host written as an address is the address the
// resolver reads from it (inet_aton's forms).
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
      // Addresses in every spelling the resolver reads as one.
      {"http://2130706433/", "", Direct},
      {"http://0x7f.1/", "", Direct},
      {"http://0177.0.0.1/", "", Direct},
      {"http://167838211/", "10.1.2.3", Direct},
      {"http://0x0a.1.2.3/", "10.1.2.3", Direct},
      {"http://10.1.515/", "10.1.2.3", Direct},
      {"http://10.1.2.3/", "167838211", Direct},
      {"http://167838212/", "10.1.2.3", Proxy},
      // Address blocks.
      {"http://10.1.2.3/", "10.0.0.0/8", Direct},
      {"http://167838211/", "10.0.0.0/8", Direct},
      {"http://0x0a.1.2.3/", "10.0.0.0/8", Direct},
      {"http://11.0.0.1/", "10.0.0.0/8", Proxy},
      {"http://192.0.2.77/", "192.0.2.0/24", Direct},
      {"http://192.0.3.1/", "192.0.2.0/24", Proxy},
      {"http://192.0.2.129/", "192.0.2.128/25", Direct},
      {"http://192.0.2.127/", "192.0.2.128/25", Proxy},
      {"http://10.1.2.3/", "10.1.2.3/32", Direct},
      {"http://10.1.2.4/", "10.1.2.3/32", Proxy},
      {"http://203.0.113.9/", "0.0.0.0/0", Direct},
      {"http://10.1.2.3/", "10.0.0.0/33", Proxy},
      {"http://10.1.2.3/", "10.0.0.0/", Proxy},
      {"http://10.1.2.3/", "10.0.0.0/x", Proxy},
      {"http://[fd12:3456::1]/", "fd00::/8", Direct},
      {"http://[fd12:3456::1]/", "[fd00::]/8", Direct},
      {"http://[fe80::1]/", "fd00::/8", Proxy},
      {"http://[2001:db8::1:5]/", "2001:db8::1:0/112", Direct},
      {"http://[2001:db8::2:5]/", "2001:db8::1:0/112", Proxy},
      {"http://[2001:db8::1]/", "2001:db8::/129", Proxy},
      {"http://intranet.corp/", "corp/8", Proxy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " no_proxy=" + c.noProxy);
    auto url = Url::parse(c.url);
    ASSERT_TRUE(url);
    EXPECT_EQ(proxyOf(ProxySettings::proxyForUrl(*url, "http://proxy:1", "", c.noProxy)).has_value(), bool(c.way));
  }
}

}  // namespace
