#include <gtest/gtest.h>
#include <netdb.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/NetHTTPRequest.h"
#include "net/http/RequestHarness.h"
#include "platform/net/HttpCookie.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlReplyCollector.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/ProxyVariables.h"

// Proxies and redirects as both HTTP layers meet them: the connection
// (under the share clients and analytics) and the request library (under
// the store). Whoever answers a CONNECT is the proxy, never the origin; the
// proxy is chosen afresh for every hop; a Location that would break the
// request line is never sent.

namespace {

using vxtest::LoopbackHttpServer;
using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

enum class HttpLayer : uint8_t { Connection, RequestLibrary };

const char* layerName(HttpLayer layer) { return layer == HttpLayer::Connection ? "connection: " : "request library: "; }

// Names ending in ".invalid" resolve to 127.0.0.2, where the test's second
// origin listens; any other name as the system resolves it.
int resolveInvalidToSecondOrigin(const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
  const std::string name = host;
  const bool invalid = name.size() > 8 && name.compare(name.size() - 8, 8, ".invalid") == 0;
  return getaddrinfo(invalid ? "127.0.0.2" : host, service, hints, result);
}

struct LoadEnd {
  int status = 0;   // the answer's status, 0 when none came
  bool failed = false;
  std::string body;
};

class ProxyTunnelTest : public vxtest::VexloTest {
 protected:
  void TearDown() override {
    plat::HttpCookieStorage::shared().removeAll();
    vxtest::VexloTest::TearDown();
  }

  // `proxy` names the proxy (port on 127.0.0.1) the load is told to use;
  // 0: the system's settings choose.
  LoadEnd through(HttpLayer layer, const std::string& url, int proxy = 0) {
    if (layer == HttpLayer::Connection) {
      plat::HttpStreamOptions options;
      if (proxy) options.proxy = plat::ProxyServer{"127.0.0.1", proxy, "", ""};
      options.resolver = resolveInvalidToSecondOrigin;
      auto collector = std::make_shared<plat::UrlReplyCollector>();
      auto connection = plat::UrlConnection::create(plat::UrlRequest(*plat::Url::parse(url)), collector, &loop(),
                                                    options);
      connection->start();
      EXPECT_TRUE(loop().runUntil([&] { return collector->isDone(); }, 20)) << url;
      if (collector->error()) return {0, true, ""};
      return {collector->response() ? int(collector->response()->statusCode) : 0, false, collector->body().data()};
    }
    auto recorder = std::make_shared<nettest::Recorder>();
    auto request = nettest::makeRequest(url, recorder);
    request->setHostResolver(resolveInvalidToSecondOrigin);
    if (proxy) {
      request->setProxyHost("127.0.0.1");
      request->setProxyPort(proxy);
    }
    nettest::runToEnd(loop(), *request, *recorder);
    if (recorder->failed) return {0, true, ""};
    return {request->responseStatusCode(), false, request->responseString().value_or("")};
  }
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

}  // namespace
