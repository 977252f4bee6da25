#pragma once
// A Tumblr client pointed at a loopback fake of the service that the test
// starts: the settings of the data root send the API and sign-in hosts to
// it. The consumer key and secret are made up for the test.

#include <fstream>
#include <memory>
#include <optional>

#include "platform/store/Settings.h"
#include "platform/ui/Application.h"
#include "share/tumblr/TBAPIClient.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"

namespace tumblrtest {

struct Reply {
  bool called = false;
  bool onMainLoop = false;
  std::optional<plat::Value> response;
  std::optional<plat::Error> error;
};

class TumblrTest : public vxtest::VexloTest {
 protected:
  vxtest::LoopbackHttpServer server;
  std::shared_ptr<plat::Application> previousApp;
  std::unique_ptr<tumblr::TBTumblrAuthenticator> authenticator;
  std::unique_ptr<tumblr::TBAPIClient> client;

  void SetUp() override {
    previousApp = plat::Application::setShared(std::make_shared<plat::Application>());
    std::ofstream(env.root() + "/settings") << "\"TumblrApiServer\" = \"" << server.url("") << "\";\n"
                                            << "\"TumblrWebServer\" = \"" << server.url("") << "\";\n";
    plat::Settings::setShared(nullptr);
    authenticator = std::make_unique<tumblr::TBTumblrAuthenticator>();
    client = std::make_unique<tumblr::TBAPIClient>(*authenticator);
    client->setOAuthConsumerKey("ck");
    client->setOAuthConsumerSecret("cs");
  }
  void TearDown() override {
    client.reset();
    authenticator.reset();
    plat::Application::setShared(previousApp);
  }

  // A callback that records its one call; wait for it with `waitFor`.
  tumblr::TBAPICallback recordInto(Reply& reply) {
    return [&reply, this](const std::optional<plat::Value>& response, const std::optional<plat::Error>& error) {
      EXPECT_FALSE(reply.called) << "called twice";
      reply.called = true;
      reply.onMainLoop = loop().isCurrentThread();
      reply.response = response;
      reply.error = error;
    };
  }
  bool waitFor(const Reply& reply) { return loop().runUntil([&] { return reply.called; }, 20); }

  static vxtest::LoopbackResponse json(const std::string& body, int status = 200) {
    auto r = vxtest::LoopbackResponse::text(body, status);
    for (auto& [name, value] : r.headers)
      if (name == "Content-Type") value = "application/json";
    return r;
  }
};

}  // namespace tumblrtest
