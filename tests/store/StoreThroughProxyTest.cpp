// The store's own road behind a proxy that wants a login: a content server
// whose name only the proxy can resolve, reached for the catalogue and for a
// pack with the login the proxy variable carries (Basic or Digest).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/StoreStage.h"
#include "store/catalog/VXPackDownload.h"
#include "store/catalog/VXStoreInstance.h"
#include "storegen/ContentTree.h"
#include "support/net/LoginProxy.h"
#include "support/net/ProxyVariables.h"

namespace {

using vxtest::LoginProxy;
using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A plain proxy's hop to the real store server on loopback port `port`: the
// request in origin form with the headers it came with, less the proxy's
// own login (a proxy keeps its Proxy-Authorization to itself), and the
// server's answer read back whole. Runs on the proxy's thread.
LoopbackResponse relay(const LoopbackRequest& request, int port) {
  const size_t path = request.target.find('/', request.target.find("://") + 3);
  std::string sent = request.method + " " + request.target.substr(path) + " HTTP/1.1\r\n";
  for (const auto& [name, value] : request.headers)
    if (!sameName(name, "Proxy-Authorization") && !sameName(name, "Connection")) sent += name + ": " + value + "\r\n";
  sent += "Connection: close\r\n\r\n" + request.body;

  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string got;
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      send(fd, sent.data(), sent.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(sent.size())) {
    char buffer[16384];
    size_t wanted = std::string::npos;
    for (ssize_t n; got.size() < wanted && (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
      got.append(buffer, static_cast<size_t>(n));
      const size_t end = got.find("\r\n\r\n");
      const size_t length = got.find("\r\nContent-Length: ");
      if (end != std::string::npos && length != std::string::npos && length < end)
        wanted = end + 4 + std::stoul(got.substr(length + 18));
    }
  }
  close(fd);
  const size_t end = got.find("\r\n\r\n");
  if (end == std::string::npos) return LoopbackResponse::text("bad gateway", 502);
  LoopbackResponse answer;
  answer.status = std::stoi(got.substr(got.find(' ') + 1, 3));
  answer.body = got.substr(end + 4);
  for (size_t line = got.find("\r\n") + 2; line < end;) {
    const size_t next = got.find("\r\n", line);
    const std::string header = got.substr(line, next - line);
    const size_t colon = header.find(':');
    const std::string name = header.substr(0, colon);
    if (!sameName(name, "Content-Length") && !sameName(name, "Connection"))
      answer.headers.emplace_back(name, header.substr(colon + 2));
    line = next + 2;
  }
  return answer;
}

class StoreThroughProxyTest : public ::testing::TestWithParam<LoginProxy::Scheme> {
 protected:
  storetest::StoreStage stage;
};

// The content server by a name no one but the proxy resolves (a loopback
// address would go around the proxy): the catalogue and a pack come through,
// each asked of the proxy once with nothing and once with its login, and
// the store server sees no login of the proxy's.
TEST_P(StoreThroughProxyTest, CatalogueAndPackComeThroughAProxyThatWantsItsLogin) {
  const int port = stage.content.server.port();
  const std::string far = "http://store.vexlo.test:" + std::to_string(port);
  LoopbackResponse catalogueArchive;
  catalogueArchive.body = storegen::catalogueArchive(storegen::defaultCatalogue(), far);
  stage.answer("/vexlo_pro_store.zip", catalogueArchive);
  LoginProxy proxy(GetParam(), "ann", "pw", "", [port](const LoopbackRequest& r) { return relay(r, port); });
  vxtest::ProxyVariables variables(proxy.variable(), "");

  auto catalogue = store::VXStoreInstance::create(far, "en");
  stage.env.loop().advance(store::VXStoreInstance::kLoadDelay);
  ASSERT_TRUE(stage.runUntil([&] { return !stage.home->reports.empty() && !catalogue->isBusy(); }));
  EXPECT_EQ(stage.home->reports, std::vector<std::string>{"<nil>"});
  ASSERT_EQ(catalogue->storeList().size(), 4u);

  std::optional<store::VXPackDownload::Outcome> outcome;
  auto download = store::VXPackDownload::create(catalogue, catalogue->unpackQueue());
  download->setPackIndex(0);
  download->setCompletion([&](const store::VXPackDownload::Outcome& o) { outcome = o; });
  download->startDownload();
  ASSERT_TRUE(stage.runUntil([&] {
    stage.env.loop().advance(0.05);
    return outcome.has_value();
  }));
  EXPECT_FALSE(outcome->message) << *outcome->message;
  EXPECT_TRUE(plat::fileExists(pose::VXStoreLayout::storeFolder() + "/girls/pose01.pgp"));
  stage.runUntil([&] { return !catalogue->isBusy(); });

  std::vector<std::string> asked;
  for (const auto& r : proxy.requests())
    asked.push_back(r.method + " " + r.target + (r.hasHeader("Proxy-Authorization") ? " with login" : ""));
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "GET " + far + "/vexlo_pro_store.zip",
                       "GET " + far + "/vexlo_pro_store.zip with login",
                       "GET " + far + "/packs/girls.zip",
                       "GET " + far + "/packs/girls.zip with login",
                   }));
  EXPECT_EQ(proxy.admitted(), 2u);
  ASSERT_EQ(stage.server.requests().size(), 2u);
  // The relay drops the proxy's own field as a proxy does; what the client
  // could get wrong is sending the proxy's login as the server's own.
  for (const auto& r : stage.server.requests()) EXPECT_FALSE(r.hasHeader("Authorization")) << r.target;
}

// A proxy setting the engine cannot use stops the catalogue before anything
// is sent: the store says it could not be reached, and its log says why,
// naming the variable and never the password.
TEST(StoreThroughAnUnusableProxyTest, TheCatalogueFailsAndTheLogSaysWhy) {
  storetest::StoreStage stage;
  const std::string far = "http://store.vexlo.test:" + std::to_string(stage.content.server.port());
  vxtest::ProxyVariables variables("http://ann:s3cret@127.0.0.1:99999", "");
  plat::LogCapture log;
  auto catalogue = store::VXStoreInstance::create(far, "en");
  stage.env.loop().advance(store::VXStoreInstance::kLoadDelay);
  ASSERT_TRUE(stage.runUntil([&] { return !stage.home->reports.empty() && !catalogue->isBusy(); }));
  EXPECT_EQ(stage.home->reports, std::vector<std::string>{"The store could not be reached"});
  EXPECT_EQ(stage.server.requests().size(), 0u);
  const std::string why =
      "The proxy setting http_proxy cannot be read (its port is not a number from 1 to 65535), so the request is "
      "not sent.";
  bool said = false;
  for (const auto& line : log.lines()) {
    said |= line.find("didFailDownload") != std::string::npos && line.find(why) != std::string::npos;
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  }
  EXPECT_TRUE(said);
}

INSTANTIATE_TEST_SUITE_P(Schemes, StoreThroughProxyTest,
                         ::testing::Values(LoginProxy::Scheme::Basic, LoginProxy::Scheme::Digest),
                         [](const auto& info) { return info.param == LoginProxy::Scheme::Basic ? "Basic" : "Digest"; });

}  // namespace
