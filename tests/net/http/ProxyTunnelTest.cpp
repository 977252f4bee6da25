#include <gtest/gtest.h>
#include <netdb.h>

#include <string>

#include "net/NetHTTPRequest.h"
#include "net/http/BothLayers.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/HttpCookie.h"
#include "support/net/LoginProxy.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/ProxyVariables.h"
#include "support/net/RefusedPort.h"
#include "support/net/TlsTestIdentity.h"
#include "support/TestEnvironment.h"

// Proxies and redirects as both HTTP layers meet them: the connection
// (under the share clients and analytics) and the request library (under
// the store). Whoever answers a CONNECT is the proxy, never the origin; the
// proxy is chosen afresh for every hop; a Location that would break the
// request line is never sent.

namespace {

using vxtest::LoopbackHttpServer;
using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

using nettest::CallerLogin;
using nettest::HttpLayer;
using nettest::LoadEnd;
using nettest::layerName;

// Names ending in ".invalid" resolve to 127.0.0.2, where the test's second
// origin listens; any other name as the system resolves it.
int resolveInvalidToSecondOrigin(const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
  const std::string name = host;
  const bool invalid = name.size() > 8 && name.compare(name.size() - 8, 8, ".invalid") == 0;
  return getaddrinfo(invalid ? "127.0.0.2" : host, service, hints, result);
}

class ProxyTunnelTest : public vxtest::VexloTest {
 protected:
  void TearDown() override {
    plat::HttpCookieStorage::shared().removeAll();
    vxtest::VexloTest::TearDown();
  }

  // `proxy` names the proxy (port on 127.0.0.1) the load is told to use;
  // 0: the system's settings choose.
  LoadEnd through(HttpLayer layer, const std::string& url, int proxy = 0, const CallerLogin& login = {}) {
    return nettest::loadThrough(layer, loop(), url, {proxy, login, resolveInvalidToSecondOrigin, trust});
  }

  // Trust anchors for TLS origins of a test (empty: the system's).
  std::string trust;
};

// A proxy that will not open the tunnel speaks for itself alone: the load
// fails as a connection that could not be made, its Location is not
// followed, its cookie is not kept, its body is nobody's answer. A 407 is
// the proxy's challenge; unanswered, it too is a refusal.
TEST_F(ProxyTunnelTest, AProxyThatRefusesTheTunnelFailsTheLoad) {
  LoopbackHttpServer landing([](const LoopbackRequest&) { return LoopbackResponse::text("landed"); }, nullptr,
                             "127.0.0.2");
  struct Case {
    const char* name;
    LoopbackResponse answer;
  } cases[] = {
      {"302 elsewhere", LoopbackResponse::redirect(302, landing.url("/landing"))},
      {"403 with a cookie",
       [] {
         auto r = LoopbackResponse::text("no", 403);
         r.headers.emplace_back("Set-Cookie", "sid=planted; Path=/; Secure");
         return r;
       }()},
      {"404 with a body", LoopbackResponse::text("the proxy's own catalogue", 404)},
      {"407 that no one answers",
       [] {
         auto r = LoopbackResponse::text("who are you", 407);
         r.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"gate\"");
         return r;
       }()},
      {"200 then a hang-up",
       [] {
         LoopbackResponse r;
         r.raw = "HTTP/1.1 200 Connection established\r\n\r\n";
         return r;
       }()},
  };
  const std::string origin = "https://shop.example.com/catalogue";
  for (const HttpLayer layer : {HttpLayer::Connection, HttpLayer::RequestLibrary}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(layerName(layer)) + c.name);
      LoopbackHttpServer proxy([&](const LoopbackRequest&) { return c.answer; });
      const LoadEnd outcome = through(layer, origin, proxy.port());
      EXPECT_TRUE(outcome.failed) << outcome.status << " " << outcome.body;
      EXPECT_EQ(landing.requestCount(), 0u) << "the proxy's Location is not followed";
      EXPECT_TRUE(plat::HttpCookieStorage::shared().cookiesForUrl(*plat::Url::parse(origin)).empty());
      ASSERT_EQ(proxy.requestCount(), 1u);
      EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
    }
  }
}

// A redirect is a new hop, and its proxy is chosen from its own address: a
// host that no_proxy names, and loopback, are reached directly even when
// the first hop went through the proxy.
TEST_F(ProxyTunnelTest, EachHopChoosesItsOwnProxy) {
  LoopbackHttpServer landing([](const LoopbackRequest&) { return LoopbackResponse::text("landed"); }, nullptr,
                             "127.0.0.2");
  struct Case {
    const char* name;
    std::string location;
  } cases[] = {
      {"to loopback", landing.url("/landing")},
      {"to a host no_proxy names", landing.url("/landing", "direct.invalid")},
  };
  for (const HttpLayer layer : {HttpLayer::Connection, HttpLayer::RequestLibrary}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(layerName(layer)) + c.name);
      LoopbackHttpServer proxy([&](const LoopbackRequest& r) {
        if (r.target == "http://shop.example.com/go") return LoopbackResponse::redirect(302, c.location);
        return LoopbackResponse::text("through the proxy", 502);
      });
      vxtest::ProxyVariables variables("http://127.0.0.1:" + std::to_string(proxy.port()), "", "direct.invalid");
      const size_t before = landing.requestCount();
      const LoadEnd outcome = through(layer, "http://shop.example.com/go");
      EXPECT_FALSE(outcome.failed);
      EXPECT_EQ(outcome.status, 200);
      EXPECT_EQ(outcome.body, "landed");
      EXPECT_EQ(proxy.requestCount(), 1u) << "only the first hop goes through the proxy";
      ASSERT_EQ(landing.requestCount(), before + 1);
      EXPECT_EQ(landing.requests().back().target, "/landing");
    }
  }
}

// A Location with a byte that a request line cannot carry is not followed
// at all: nothing but the first request is ever sent.
TEST_F(ProxyTunnelTest, ALocationThatWouldBreakTheRequestLineIsNotFollowed) {
  LoopbackHttpServer here;
  const std::string locations[] = {
      "/a HTTP/1.0\rX-Injected: 1 x",
      "/a HTTP/1.0",
      std::string("/a\0b", 4),
      "/a\tb",
      "/a\rb",
      "/a\x7F",
      here.url("/a b"),
  };
  for (const HttpLayer layer : {HttpLayer::Connection, HttpLayer::RequestLibrary}) {
    for (const std::string& location : locations) {
      SCOPED_TRACE(std::string(layerName(layer)) + location);
      here.route("/go", LoopbackResponse::redirect(302, location));
      const size_t before = here.requestCount();
      through(layer, here.url("/go"));
      const auto sent = here.requests();
      ASSERT_EQ(sent.size(), before + 1) << "only the first request is sent";
      EXPECT_EQ(sent.back().target, "/go");
    }
  }
}

// A proxy that wants a login lets each layer through with the login that
// belongs to it: from the proxy variable or given by the caller for that
// proxy; Basic, or Digest answered for what the proxy was asked (CONNECT
// host:port for a tunnel). The proxy's challenge is answered once; the
// origin never sees the login.
TEST_F(ProxyTunnelTest, AProxyThatWantsALoginIsAnsweredOnceWithItsOwn) {
  vxtest::TlsTestIdentity identity("shop.invalid");
  trust = identity.certificateFile();
  LoopbackHttpServer origin([](const LoopbackRequest&) { return LoopbackResponse::text("inside"); }, &identity);
  using Scheme = vxtest::LoginProxy::Scheme;
  enum class From : uint8_t { Variable, Caller, WrongPassword };
  for (const Scheme scheme : {Scheme::Basic, Scheme::Digest}) {
    for (const bool tunnel : {true, false}) {
      for (const From from : {From::Variable, From::Caller, From::WrongPassword}) {
        for (const HttpLayer layer : {HttpLayer::Connection, HttpLayer::RequestLibrary}) {
          SCOPED_TRACE(std::string(layerName(layer)) + (scheme == Scheme::Basic ? "Basic, " : "Digest, ") +
                       (tunnel ? "tunnel, " : "plain, ") +
                       (from == From::Variable ? "variable" : from == From::Caller ? "caller" : "wrong password"));
          vxtest::LoginProxy proxy(scheme, "ann", "pw", "127.0.0.1:" + std::to_string(origin.port()));
          const std::string password = from == From::WrongPassword ? "nope" : "pw";
          const std::string inVariable = from == From::Caller ? proxy.variable(false)
                                                              : "http://ann:" + password + "@127.0.0.1:" +
                                                                    std::to_string(proxy.port());
          vxtest::ProxyVariables variables(inVariable, inVariable);
          const CallerLogin login = from == From::Caller ? CallerLogin{proxy.port(), "ann", "pw"} : CallerLogin{};
          const size_t originBefore = origin.requestCount();
          const LoadEnd outcome =
              through(layer, tunnel ? "https://shop.invalid:" + std::to_string(origin.port()) + "/x"
                                    : "http://shop.invalid/x",
                      0, login);
          ASSERT_EQ(proxy.requests().size(), 2u) << "the challenge is answered once";
          EXPECT_FALSE(proxy.requests()[0].hasHeader("Proxy-Authorization"));
          if (from == From::WrongPassword) {
            EXPECT_TRUE(outcome.failed);
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(proxy.admitted(), 0u);
            EXPECT_EQ(origin.requestCount(), originBefore);
            continue;
          }
          EXPECT_FALSE(outcome.failed);
          EXPECT_EQ(outcome.status, 200);
          EXPECT_EQ(outcome.body, tunnel ? "inside" : "proxied http://shop.invalid/x");
          EXPECT_EQ(proxy.admitted(), 1u);
          for (const auto& r : origin.requests()) EXPECT_FALSE(r.hasHeader("Proxy-Authorization"));
        }
      }
    }
  }
}

// A proxy that offers several logins is answered once, with the strongest
// one the layers can give: MD5 Digest, past a SHA-256 Digest offered first.
TEST_F(ProxyTunnelTest, AProxyOfferingSeveralLoginsIsAnsweredWithTheStrongestItCanTake) {
  LoopbackHttpServer proxy([](const LoopbackRequest& r) {
    const std::string answer = r.header("Proxy-Authorization");
    if (answer.rfind("Digest ", 0) == 0 && answer.find("nonce=\"md5\"") != std::string::npos)
      return LoopbackResponse::text("proxied " + r.target);
    auto challenge = LoopbackResponse::text("who are you", 407);
    challenge.headers.emplace_back("Proxy-Authenticate",
                                   "Digest realm=\"gate\", nonce=\"sha\", algorithm=SHA-256, qop=\"auth\"");
    challenge.headers.emplace_back("Proxy-Authenticate", "Digest realm=\"gate\", nonce=\"md5\", qop=\"auth\"");
    challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"gate\"");
    return challenge;
  });
  for (const HttpLayer layer : nettest::kBothLayers) {
    SCOPED_TRACE(layerName(layer));
    vxtest::ProxyVariables variables("http://ann:pw@127.0.0.1:" + std::to_string(proxy.port()), "");
    const size_t before = proxy.requestCount();
    const LoadEnd outcome = through(layer, "http://shop.example.com/x");
    EXPECT_FALSE(outcome.failed) << outcome.why;
    EXPECT_EQ(outcome.body, "proxied http://shop.example.com/x");
    EXPECT_EQ(proxy.requestCount(), before + 2) << "the challenge is answered once";
  }
}

// A proxy's login goes to that proxy alone. A redirect whose next hop the
// settings send through another proxy never hands that proxy the first
// one's login, whether it came with the variable or from the caller.
TEST_F(ProxyTunnelTest, AProxysLoginNeverReachesTheNextHopsProxy) {
  using Scheme = vxtest::LoginProxy::Scheme;
  for (const bool fromCaller : {false, true}) {
    for (const HttpLayer layer : {HttpLayer::Connection, HttpLayer::RequestLibrary}) {
      SCOPED_TRACE(std::string(layerName(layer)) + (fromCaller ? "the caller's login" : "the variable's login"));
      vxtest::LoginProxy first(Scheme::Basic, "alice", "s3cret", "", [](const LoopbackRequest&) {
        return LoopbackResponse::redirect(302, "https://store.invalid/catalogue");
      });
      LoopbackHttpServer second([](const LoopbackRequest&) {
        auto challenge = LoopbackResponse::text("who are you", 407);
        challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"gate\"");
        return challenge;
      });
      vxtest::ProxyVariables variables(first.variable(!fromCaller), second.url("/"));
      const CallerLogin login = fromCaller ? CallerLogin{first.port(), "alice", "s3cret"} : CallerLogin{};
      const LoadEnd outcome = through(layer, "http://store.invalid/go", 0, login);
      EXPECT_TRUE(outcome.failed);
      EXPECT_EQ(first.admitted(), 1u);
      EXPECT_EQ(second.requestCount(), 1u) << "the second proxy is not answered with the first one's login";
      for (const auto& r : second.requests()) EXPECT_FALSE(r.hasHeader("Proxy-Authorization"));
    }
  }
}

// After a proxy's login, a redirect from a host's plain address to its TLS
// address is followed by both layers: the proxy's login is no credential of
// the origin's.
TEST_F(ProxyTunnelTest, AfterAProxyLoginARedirectToTheHostsTlsAddressIsFollowed) {
  vxtest::TlsTestIdentity identity("shop.invalid");
  trust = identity.certificateFile();
  LoopbackHttpServer origin([](const LoopbackRequest&) { return LoopbackResponse::text("secure shop"); }, &identity);
  const std::string secure = "https://shop.invalid:" + std::to_string(origin.port()) + "/";
  for (const HttpLayer layer : {HttpLayer::Connection, HttpLayer::RequestLibrary}) {
    SCOPED_TRACE(layerName(layer));
    vxtest::LoginProxy proxy(vxtest::LoginProxy::Scheme::Basic, "ann", "pw", "127.0.0.1:" + std::to_string(origin.port()),
                             [&](const LoopbackRequest&) { return LoopbackResponse::redirect(301, secure); });
    vxtest::ProxyVariables variables(proxy.variable(), proxy.variable());
    const LoadEnd outcome = through(layer, "http://shop.invalid/");
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, "secure shop");
    EXPECT_EQ(proxy.admitted(), 2u) << "the plain request and the tunnel";
  }
}

// The request library tells a hop that was never answered from one that
// stopped: an unanswered 407, a 403 after an answered 407, and a failure
// after a redirect all end with no status, as a connection that failed.
TEST_F(ProxyTunnelTest, TheRequestLibraryReadsARefusedProxyAsAConnectionThatFailed) {
  vxtest::RefusedPort refused;
  LoopbackHttpServer origin([&](const LoopbackRequest&) { return LoopbackResponse::redirect(302, refused.url("/")); });
  const std::string login = plat::HttpAuthentication::basicHeaderValue("ann", "pw");
  LoopbackHttpServer refusing([&](const LoopbackRequest& r) {
    if (r.header("Proxy-Authorization") == login) return LoopbackResponse::text("not for you", 403);
    auto challenge = LoopbackResponse::text("who are you", 407);
    challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"gate\"");
    return challenge;
  });
  const struct {
    const char* name;
    std::string httpsProxy;
    std::string url;
  } cases[] = {
      {"an unanswered 407", "http://127.0.0.1:" + std::to_string(refusing.port()), "https://shop.example.com/"},
      {"a 403 after an answered 407", "http://ann:pw@127.0.0.1:" + std::to_string(refusing.port()),
       "https://shop.example.com/"},
      {"a failure after a redirect", "", origin.url("/go")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::ProxyVariables variables("", c.httpsProxy);
    const LoadEnd outcome = through(HttpLayer::RequestLibrary, c.url);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.code, long(net::NetRequestErrorCode::ConnectionFailure));
    EXPECT_EQ(outcome.status, 0);
  }
}

}  // namespace
