/*
 * Runs one load to its end through either HTTP layer and reduces the result to a LoadEnd. The
 * connection path turns the setup into stream options and collects the reply; the request library
 * path sets the same things on a request built by makeRequest and waits on its Recorder. Both
 * block on the given loop, and a failure yields failed set with the layer's code and whyOf's
 * reason.
 */
#include "net/http/BothLayers.h"

#include <gtest/gtest.h>

#include <memory>

#include "net/NetHTTPRequest.h"
#include "net/http/RequestHarness.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlReplyCollector.h"

namespace nettest {
namespace {

// Prefers the error's localized failure reason when it is present and a string, else falls back to
// its localized description.
std::string whyOf(const plat::Error& e) {
  auto reason = e.userInfo().find(plat::kLocalizedFailureReasonKey);
  if (reason != e.userInfo().end() && reason->second.isString()) return reason->second.asString();
  return e.localizedDescription();
}

}  // namespace

const char* layerName(HttpLayer layer) { return layer == HttpLayer::Connection ? "connection: " : "request library: "; }

LoadEnd loadThrough(HttpLayer layer, plat::RunLoop& loop, const std::string& url, const LoadSetup& setup) {
  if (layer == HttpLayer::Connection) {
    plat::HttpStreamOptions options;
    if (setup.proxy) options.proxy = plat::ProxyServer{"127.0.0.1", setup.proxy, "", ""};
    if (setup.login.proxyPort)
      options.proxyCredentials.push_back({"127.0.0.1", setup.login.proxyPort, setup.login.user, setup.login.password});
    options.resolver = setup.resolver;
    options.trustedCertificatesFile = setup.trust;
    auto collector = std::make_shared<plat::UrlReplyCollector>();
    auto connection =
        plat::UrlConnection::create(plat::UrlRequest(*plat::Url::parse(url)), collector, &loop, options);
    connection->start();
    // Waits at most 20 seconds; a timeout fails the test, but the code still reads whatever the
    // collector holds.
    EXPECT_TRUE(loop.runUntil([&] { return collector->isDone(); }, 20)) << url;
    if (collector->error()) return {0, true, "", collector->error()->code(), whyOf(*collector->error())};
    return {collector->response() ? int(collector->response()->statusCode) : 0, false, collector->body().data(), 0, ""};
  }
  auto recorder = std::make_shared<Recorder>();
  auto request = makeRequest(url, recorder);
  if (setup.resolver) request->setHostResolver(setup.resolver);
  if (!setup.trust.empty()) request->setTrustedCertificatesFile(setup.trust);
  if (setup.proxy) {
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(setup.proxy);
  }
  if (setup.login.proxyPort) {
    request->setProxyUsername(setup.login.user);
    request->setProxyPassword(setup.login.password);
  }
  runToEnd(loop, *request, *recorder);
  if (recorder->failed) return {request->responseStatusCode(), true, "", recorder->code(), whyOf(*recorder->error)};
  return {request->responseStatusCode(), false, request->responseString().value_or(""), 0, ""};
}

}  // namespace nettest
