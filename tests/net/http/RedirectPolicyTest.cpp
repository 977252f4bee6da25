#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/NetHTTPRequest.h"
#include "net/http/RequestHarness.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlRedirectRule.h"
#include "platform/net/UrlReplyCollector.h"
#include "support/net/LoopbackHttpServer.h"

// The one redirect policy, run through both HTTP layers: the connection
// (under the share clients and analytics) and the request library (under
// the store) follow the same statuses, change the method alike, stop after
// the same number of hops, and never send a body or a credential on to
// another origin. They differ only in how a redirect they may not follow
// ends: the connection fails, the request library answers with the 3xx.

namespace {

using vxtest::LoopbackHttpServer;
using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

// How a load ended, whichever layer ran it.
enum class Ends : uint8_t {
  Landed,       // the redirect was followed and the landing page answered
  Answer,       // the 3xx itself is the answer: not a status that is followed
  StaysBehind,  // a redirect to another origin that the request may not follow
};

struct Load {
  std::string url = "", method = "GET", body = "";
  std::vector<std::pair<std::string, std::string>> headers = {};
};

struct Outcome {
  int status = 0;
  long error = 0;  // the layer's own code
};

enum class Layer : uint8_t { Connection, RequestLibrary };

class RedirectPolicyTest : public vxtest::VexloTest {
 protected:
  static LoopbackResponse landed(const LoopbackRequest&) { return LoopbackResponse::text("landed"); }

  Outcome through(Layer layer, const Load& load) {
    return layer == Layer::Connection ? throughConnection(load) : throughRequestLibrary(load);
  }

  Outcome throughConnection(const Load& load) {
    plat::UrlRequest request(*plat::Url::parse(load.url));
    request.method = load.method;
    request.body = load.body;
    for (const auto& [name, value] : load.headers) request.headers.set(name, value);
    auto collector = std::make_shared<plat::UrlReplyCollector>();
    auto connection = plat::UrlConnection::create(request, collector, &loop());
    connection->start();
    EXPECT_TRUE(loop().runUntil([&] { return collector->isDone(); }, 20)) << load.url;
    if (collector->error()) return {0, collector->error()->code()};
    return {collector->response() ? int(collector->response()->statusCode) : 0, 0};
  }

  Outcome throughRequestLibrary(const Load& load) {
    auto recorder = std::make_shared<nettest::Recorder>();
    auto request = nettest::makeRequest(load.url, recorder);
    request->setRequestMethod(load.method);
    if (!load.body.empty()) request->appendPostData(load.body);
    for (const auto& [name, value] : load.headers) request->addRequestHeader(name, value);
    nettest::runToEnd(loop(), *request, *recorder);
    return {request->responseStatusCode(), recorder->code()};
  }

  // What reached `server`'s landing page.
  static std::vector<LoopbackRequest> landings(const LoopbackHttpServer& server) {
    std::vector<LoopbackRequest> out;
    for (auto& r : server.requests())
      if (r.path() == "/landing") out.push_back(r);
    return out;
  }

  LoopbackHttpServer here{landed};
  LoopbackHttpServer otherHost{landed, nullptr, "127.0.0.2", here.port()};
  LoopbackHttpServer otherPort{landed};
};

TEST_F(RedirectPolicyTest, BothLayersFollowTheOnePolicy) {
  // OtherHostAfterA303: a 303 here first (the body stays behind), then the
  // case's status to the other host.
  enum class To : uint8_t { Here, OtherHost, OtherPort, OtherHostWithUserInfo, OtherHostAfterA303 };
  struct Case {
    const char* name;
    int status;
    Load load;
    To to;
    Ends ends;
    std::string landedMethod = "", landedBody = "";
  } cases[] = {
      {"300 is an answer", 300, {}, To::Here, Ends::Answer},
      {"304 is an answer", 304, {}, To::Here, Ends::Answer},
      {"305 is an answer", 305, {}, To::Here, Ends::Answer},
      {"306 is an answer", 306, {}, To::Here, Ends::Answer},
      {"301 makes a GET", 301, {"", "POST", "photo"}, To::Here, Ends::Landed, "GET", ""},
      {"302 makes a GET", 302, {"", "PUT", "photo"}, To::Here, Ends::Landed, "GET", ""},
      {"303 makes a GET", 303, {"", "POST", "photo"}, To::Here, Ends::Landed, "GET", ""},
      {"a HEAD stays a HEAD", 303, {"", "HEAD"}, To::Here, Ends::Landed, "HEAD", ""},
      {"307 keeps method and body", 307, {"", "POST", "photo"}, To::Here, Ends::Landed, "POST", "photo"},
      {"308 keeps method and body", 308, {"", "PUT", "photo"}, To::Here, Ends::Landed, "PUT", "photo"},
      {"a plain GET goes anywhere", 302, {}, To::OtherHost, Ends::Landed, "GET", ""},
      {"a body: 301", 301, {"", "POST", "photo"}, To::OtherHost, Ends::StaysBehind},
      {"a body: 302", 302, {"", "POST", "photo"}, To::OtherHost, Ends::StaysBehind},
      {"a body: 303", 303, {"", "POST", "photo"}, To::OtherHost, Ends::StaysBehind},
      {"a body: 307", 307, {"", "POST", "photo"}, To::OtherHost, Ends::StaysBehind},
      {"a body: 308", 308, {"", "POST", "photo"}, To::OtherHost, Ends::StaysBehind},
      {"a body: another port", 302, {"", "POST", "photo"}, To::OtherPort, Ends::StaysBehind},
      {"a body: user info in the Location", 302, {"", "POST", "photo"}, To::OtherHostWithUserInfo, Ends::StaysBehind},
      {"a body: dropped by a 303 on the way", 302, {"", "POST", "photo"}, To::OtherHostAfterA303, Ends::StaysBehind},
      {"a password", 302, {"", "GET", "", {{"Authorization", "Basic YW5uOnB3"}}}, To::OtherHost, Ends::StaysBehind},
      {"the caller's own cookie", 302, {"", "GET", "", {{"Cookie", "sid=ann"}}}, To::OtherHost, Ends::StaysBehind},
      {"signed in its query", 303, {"?oauth_token=T&oauth_signature=S"}, To::OtherHost, Ends::StaysBehind},
      {"the same origin keeps a credential", 302, {"", "GET", "", {{"Authorization", "Basic YW5uOnB3"}}}, To::Here,
       Ends::Landed, "GET", ""},
  };
  for (const Layer layer : {Layer::Connection, Layer::RequestLibrary}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(layer == Layer::Connection ? "connection: " : "request library: ") + c.name);
      LoopbackHttpServer& target = c.to == To::Here ? here : c.to == To::OtherPort ? otherPort : otherHost;
      const std::string location = c.to == To::OtherHostWithUserInfo
                                       ? "http://ann:pw@127.0.0.2:" + std::to_string(otherHost.port()) + "/landing"
                                       : target.url("/landing");
      if (c.to == To::OtherHostAfterA303) {
        here.route("/go", LoopbackResponse::redirect(303, "/then"));
        here.route("/then", LoopbackResponse::redirect(c.status, location));
      } else {
        here.route("/go", LoopbackResponse::redirect(c.status, location));
      }
      const size_t before = landings(target).size();
      Load load = c.load;
      load.url = here.url("/go") + c.load.url;
      const Outcome outcome = through(layer, load);
      if (c.ends == Ends::Landed) {
        EXPECT_EQ(outcome.error, 0);
        EXPECT_EQ(outcome.status, 200);
        EXPECT_EQ(landings(target).size(), before + 1);
        if (landings(target).size() != before + 1) continue;
        const LoopbackRequest landing = landings(target).back();
        EXPECT_EQ(landing.method, c.landedMethod);
        EXPECT_EQ(landing.body, c.landedBody);
        for (const auto& [name, value] : c.load.headers) EXPECT_EQ(landing.header(name), value) << name;
        continue;
      }
      EXPECT_EQ(landings(target).size(), before) << "nothing arrives where it was sent";
      if (c.ends == Ends::StaysBehind && layer == Layer::Connection) {
        EXPECT_EQ(outcome.error, plat::UrlErrorRedirectToOtherOrigin);
      } else {
        EXPECT_EQ(outcome.error, 0);
        EXPECT_EQ(outcome.status, c.status);
      }
    }
  }
}

// A proxy's login the caller put in the request is no credential of the
// origin's: it reaches no origin on a hop that goes direct, and a redirect
// to another origin is followed as for a plain GET.
TEST_F(RedirectPolicyTest, AProxysLoginReachesNoOriginAndIsNotTheOrigins) {
  here.route("/go", LoopbackResponse::redirect(302, otherHost.url("/landing")));
  for (const Layer layer : {Layer::Connection, Layer::RequestLibrary}) {
    SCOPED_TRACE(layer == Layer::Connection ? "connection" : "request library");
    const size_t before = landings(otherHost).size();
    const Outcome outcome = through(layer, {here.url("/go"), "GET", "", {{"Proxy-Authorization", "Basic YW5uOnB3"}}});
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.status, 200);
    ASSERT_EQ(landings(otherHost).size(), before + 1);
    for (const auto* server : {&here, &otherHost})
      for (const auto& r : server->requests()) EXPECT_FALSE(r.hasHeader("Proxy-Authorization")) << r.target;
  }
}

// Five hops are followed; the sixth redirect fails the load, in both layers.
TEST_F(RedirectPolicyTest, BothLayersStopAfterTheSameHops) {
  here.setFallback([](const LoopbackRequest& r) {
    if (r.path().rfind("/hop/", 0) == 0) {
      const int left = std::stoi(r.path().substr(5));
      if (left > 0) return LoopbackResponse::redirect(307, "/hop/" + std::to_string(left - 1));
    }
    return LoopbackResponse::text("landed");
  });
  const int hops = plat::UrlRedirectRule::kMaxRedirects;
  EXPECT_EQ(hops, 5);
  const Load within{here.url("/hop/" + std::to_string(hops))}, beyond{here.url("/hop/" + std::to_string(hops + 1))};
  EXPECT_EQ(throughConnection(within).status, 200);
  EXPECT_EQ(throughConnection(beyond).error, plat::UrlErrorHttpTooManyRedirects);
  EXPECT_EQ(throughRequestLibrary(within).status, 200);
  EXPECT_EQ(throughRequestLibrary(beyond).error, long(net::NetRequestErrorCode::TooMuchRedirection));
}

}  // namespace
