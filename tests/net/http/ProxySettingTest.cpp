#include <gtest/gtest.h>
#include <netdb.h>
#include <stdlib.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/NetHTTPRequest.h"
#include "net/http/BothLayers.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/net/UrlConnection.h"
#include "support/TestEnvironment.h"
#include "support/net/LoginProxy.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/ProxyVariables.h"

// The proxy variables as people write them, met by both HTTP layers. A
// setting that cannot be read, or that names a kind of proxy other than
// http://, fails the load before any name is looked up or any connection
// made, and says why in words that name the variable and never the password.

namespace {

using nettest::HttpLayer;
using nettest::LoadEnd;
using nettest::layerName;
using vxtest::LoopbackHttpServer;

// Every name asked, then resolved as the system resolves it; with a port
// given, every name but 127.0.0.1 (the proxies' address) is that port of
// 127.0.0.1, where a test's origin listens.
struct NameLog {
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> names = std::make_shared<std::vector<std::string>>();

  plat::HostResolver resolver(int originPort = 0) const {
    return [mutex = mutex, names = names, originPort](const char* host, const char* service, const addrinfo* hints,
                                                      addrinfo** result) {
      {
        std::lock_guard<std::mutex> lock(*mutex);
        names->push_back(host);
      }
      if (originPort && std::string(host) != "127.0.0.1")
        return getaddrinfo("127.0.0.1", std::to_string(originPort).c_str(), hints, result);
      return getaddrinfo(host, service, hints, result);
    };
  }
  std::vector<std::string> asked() const {
    std::lock_guard<std::mutex> lock(*mutex);
    return *names;
  }
};

class ProxySettingTest : public vxtest::VexloTest {};

TEST_F(ProxySettingTest, ASettingThatCannotBeUsedFailsTheLoadBeforeAnythingIsLookedUpOrSent) {
  // Listens where each setting points, and must never hear from anyone.
  LoopbackHttpServer proxy;
  const std::string at = "127.0.0.1:" + std::to_string(proxy.port());
  const struct {
    const char* variable;
    std::string value;
    const char* wrong;  // what the sentence says is wrong
  } cases[] = {
      {"https_proxy", "http://alice:s3cret@127.0.0.1:99999", "its port is not a number from 1 to 65535"},
      {"https_proxy", "http://alice:s3cret@:3128", "it names no host"},
      {"https_proxy", "http://alice:s3cret@" + at + ":1", "it holds more than a host and a port"},
      {"https_proxy", "http://alice:s3 cret@" + at, "its login holds a space"},
      {"http_proxy", "http://alice:s3cret@" + at + "/proxy.pac", "it holds more than a host and a port"},
      {"HTTPS_PROXY", "https://alice:s3cret@" + at, "names a proxy of the kind https://, which is not supported (only http:// proxies are)"},
      {"https_proxy", "socks5://alice:s3cret@" + at, "names a proxy of the kind socks5://, which is not supported (only http:// proxies are)"},
      {"HTTP_PROXY", "socks4://" + at, "names a proxy of the kind socks4://, which is not supported (only http:// proxies are)"},
  };
  for (const HttpLayer layer : nettest::kBothLayers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(layerName(layer)) + c.variable + "=" + c.value);
      vxtest::ProxyVariables variables("", "");
      setenv(c.variable, c.value.c_str(), 1);
      const bool secure = std::string(c.variable) == "https_proxy" || std::string(c.variable) == "HTTPS_PROXY";
      NameLog names;
      plat::LogCapture log;
      const LoadEnd end = nettest::loadThrough(layer, loop(), std::string(secure ? "https" : "http") + "://shop.example.com/",
                                               {0, {proxy.port(), "alice", "s3cret"}, names.resolver(), ""});
      EXPECT_TRUE(end.failed);
      EXPECT_EQ(end.code, layer == HttpLayer::Connection
                              ? long(plat::UrlErrorCannotConnectToHost)
                              : long(net::NetRequestErrorCode::InternalErrorWhileBuildingRequest));
      EXPECT_TRUE(names.asked().empty()) << names.asked().front();
      EXPECT_EQ(proxy.connectionCount(), 0u);
      EXPECT_NE(end.why.find(std::string("The proxy setting ") + c.variable + " "), std::string::npos) << end.why;
      EXPECT_NE(end.why.find(c.wrong), std::string::npos) << end.why;
      EXPECT_EQ(end.why.find("cret"), std::string::npos) << end.why;
      EXPECT_TRUE(log.contains(end.why));
    }
  }
}

// Blanks a shell line leaves around a value are not part of it.
TEST_F(ProxySettingTest, ASettingIsReadWithoutTheBlanksAroundIt) {
  LoopbackHttpServer proxy([](const vxtest::LoopbackRequest& r) { return vxtest::LoopbackResponse::text("proxied " + r.target); });
  for (const HttpLayer layer : nettest::kBothLayers) {
    for (const std::string& value : {"  http://127.0.0.1:" + std::to_string(proxy.port()) + " ",
                                     "\t127.0.0.1:" + std::to_string(proxy.port()) + "\t"}) {
      SCOPED_TRACE(std::string(layerName(layer)) + "http_proxy=" + value);
      vxtest::ProxyVariables variables(value, "");
      const LoadEnd end = nettest::loadThrough(layer, loop(), "http://shop.example.com/a");
      EXPECT_FALSE(end.failed) << end.why;
      EXPECT_EQ(end.body, "proxied http://shop.example.com/a");
    }
  }
}

// A login is written as a URL's user info writes it, in the variable and by
// a caller alike, and reaches the proxy decoded: Basic and Digest.
TEST_F(ProxySettingTest, APercentEncodedLoginReachesTheProxyDecoded) {
  using Scheme = vxtest::LoginProxy::Scheme;
  const struct {
    const char* user;
    const char* password;
    const char* userWritten;
    const char* passwordWritten;
  } logins[] = {
      {"ann", "p@ss", "ann", "p%40ss"},
      {"ann", "p:/?# s", "ann", "p%3A%2F%3F%23%20s"},
      {"ann@corp", "pw", "ann%40corp", "pw"},
  };
  for (const Scheme scheme : {Scheme::Basic, Scheme::Digest}) {
    for (const bool fromCaller : {false, true}) {
      for (const auto& login : logins) {
        for (const HttpLayer layer : nettest::kBothLayers) {
          SCOPED_TRACE(std::string(layerName(layer)) + (scheme == Scheme::Basic ? "Basic, " : "Digest, ") +
                       (fromCaller ? "caller " : "variable ") + login.userWritten + ":" + login.passwordWritten);
          vxtest::LoginProxy proxy(scheme, login.user, login.password);
          const std::string address = "127.0.0.1:" + std::to_string(proxy.port());
          const std::string written = std::string(login.userWritten) + ":" + login.passwordWritten + "@";
          vxtest::ProxyVariables variables("http://" + (fromCaller ? std::string() : written) + address, "");
          const nettest::CallerLogin given =
              fromCaller ? nettest::CallerLogin{proxy.port(), login.userWritten, login.passwordWritten}
                         : nettest::CallerLogin{};
          const LoadEnd end = nettest::loadThrough(layer, loop(), "http://shop.example.com/x", {0, given, {}, ""});
          EXPECT_FALSE(end.failed) << end.why;
          EXPECT_EQ(end.body, "proxied http://shop.example.com/x");
          EXPECT_EQ(proxy.admitted(), 1u);
        }
      }
    }
  }
}

// A no_proxy block sends the addresses in it directly, in any spelling the
// resolver reads as an address, and the rest through the proxy; this
// machine, however spelt, is always reached directly.
TEST_F(ProxySettingTest, AnAddressInANoProxyBlockIsReachedDirectly) {
  LoopbackHttpServer origin([](const vxtest::LoopbackRequest& r) { return vxtest::LoopbackResponse::text("direct " + r.target); });
  LoopbackHttpServer proxy([](const vxtest::LoopbackRequest& r) { return vxtest::LoopbackResponse::text("proxied " + r.target); });
  const struct {
    const char* url;
    const char* answer;
  } cases[] = {
      {"http://10.1.2.3/", "direct /"},
      {"http://167838211/", "direct /"},
      {"http://0x0a.1.2.3/", "direct /"},
      {"http://2130706433/", "direct /"},
      {"http://11.0.0.1/", "proxied http://11.0.0.1/"},
  };
  for (const HttpLayer layer : nettest::kBothLayers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(layerName(layer)) + c.url);
      vxtest::ProxyVariables variables("http://127.0.0.1:" + std::to_string(proxy.port()), "", "10.0.0.0/8");
      NameLog names;
      const LoadEnd end = nettest::loadThrough(layer, loop(), c.url, {0, {}, names.resolver(origin.port()), ""});
      EXPECT_FALSE(end.failed) << end.why;
      EXPECT_EQ(end.body, c.answer);
      const bool direct = std::string(c.answer).rfind("direct", 0) == 0;
      EXPECT_EQ(names.asked(), std::vector<std::string>{direct ? plat::Url::parse(c.url)->hostName() : "127.0.0.1"});
    }
  }
}

}  // namespace
