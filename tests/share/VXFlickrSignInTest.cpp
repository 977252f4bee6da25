#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FlickrFake.h"
#include "ShareFixture.h"
#include "platform/core/Log.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXFlickrSteps.h"
#include "share/VXFlickrTokenStore.h"
#include "share/VXSharingService.h"
#include "share/flickr/FKFlickrAPIContext.h"

namespace {

using share::VXFlickrTokenStore;
using vxtest::LoopbackResponse;

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FlickrSignInTest : public sharetest::ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    setSettings(fake.settings());
  }
  void TearDown() override {
    service.reset();
    ShareTest::TearDown();
  }
  // A fresh service, as at a launch: it reads the stored pair.
  void launch() { service = std::make_shared<share::VXSharingService>(shareObject); }
  // The launch check of a stored sign-in.
  void runLaunchCheck() {
    ASSERT_FALSE(signIn()->flickrContext()->OAuthToken().empty());
    signIn()->checkStoredToken();
    ASSERT_EQ(signIn()->sessionInfo(), share::kCheckTokenStep);
    ASSERT_TRUE(loop().runUntil([&] { return signIn()->sessionInfo().empty(); }, 20));
  }
  const std::shared_ptr<share::VXFlickrSignIn>& signIn() const { return service->flickrSignIn(); }

  sharetest::FlickrFake fake;
  std::shared_ptr<share::VXSharingService> service;
};

TEST_F(FlickrSignInTest, OnlyTheServicesRefusalOfTheTokenForgetsIt) {
  struct Case {
    const char* name;
    LoopbackResponse reply;
    bool kept;
    bool alert;
  } cases[] = {
      {"ok", LoopbackResponse::text("<rsp stat=\"ok\"><user id=\"1\"/></rsp>"), true, false},
      {"token refused", LoopbackResponse::text("<rsp stat=\"fail\"><err code=\"98\" msg=\"Invalid auth token\"/></rsp>"),
       false, true},
      {"token refused by the status", LoopbackResponse::text("oauth_problem=token_rejected", 401), false, true},
      // The service's own verdict that it is down says nothing of the token.
      {"service unavailable",
       LoopbackResponse::text("<rsp stat=\"fail\"><err code=\"105\" msg=\"Service currently unavailable\"/></rsp>"),
       true, true},
      {"a page that is not the service's", LoopbackResponse::text("<html>sign in to the wifi</html>"), true, true},
      {"server error", LoopbackResponse::text("", 500), true, true},
      {"connection dropped", [] {
         LoopbackResponse r;
         r.raw = "";
         return r;
       }(), true, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    VXFlickrTokenStore::store({"ACC2", "ACCSEC2"});
    fake.restReply = c.reply;
    launch();
    runLaunchCheck();
    EXPECT_EQ(signIn()->flickrContext()->OAuthToken(), c.kept ? "ACC2" : "");
    EXPECT_EQ(VXFlickrTokenStore::read().token, c.kept ? "ACC2" : "");
    EXPECT_EQ(alertShown(), c.alert);
    loop().advance(5);  // the alert closes
  }
  // No service at all (offline): the pair stays.
  VXFlickrTokenStore::store({"ACC2", "ACCSEC2"});
  fake.server.stop();
  launch();
  runLaunchCheck();
  EXPECT_EQ(VXFlickrTokenStore::read().token, "ACC2");
}

TEST_F(FlickrSignInTest, ACheckThatCannotStartLeavesTheRequestFree) {
  VXFlickrTokenStore::store({"ACC2", "ACCSEC2"});
  setSettings({{"FlickrApiHost", "no host"}, {"FlickrWebHost", fake.server.url("")}});
  launch();
  signIn()->checkStoredToken();
  EXPECT_EQ(signIn()->sessionInfo(), "");
  EXPECT_EQ(signIn()->flickrContext()->OAuthToken(), "ACC2");
}

TEST_F(FlickrSignInTest, TheTokenPairLivesInTheSecretStore) {
  // A pair an older version left in the defaults moves into the secret store.
  auto& defaults = plat::UserDefaults::standard();
  defaults.setObject(plat::Value("OLD1"), VXFlickrTokenStore::kTokenKey);
  defaults.setObject(plat::Value("OLDSEC1"), VXFlickrTokenStore::kSecretKey);
  defaults.synchronize();
  launch();
  EXPECT_EQ(signIn()->flickrContext()->OAuthToken(), "OLD1");
  EXPECT_EQ(signIn()->flickrContext()->OAuthTokenSecret(), "OLDSEC1");
  EXPECT_TRUE(defaults.objectForKey(VXFlickrTokenStore::kTokenKey).isNull());
  EXPECT_EQ(fileText(defaults.path()).find("OLDSEC1"), std::string::npos);

  // A new pair is stored, readable at the next launch, and never in the defaults.
  signIn()->setAndStoreFlickrAuthToken("ACC2", "ACCSEC2");
  defaults.synchronize();
  EXPECT_EQ(fileText(defaults.path()).find("ACCSEC2"), std::string::npos);
  launch();
  EXPECT_EQ(signIn()->flickrContext()->OAuthToken(), "ACC2");

  // Half a pair is no pair: both are forgotten.
  struct Case {
    const char* token;
    const char* secret;
  } halves[] = {{"ACC3", ""}, {"", "ACCSEC3"}};
  for (auto& c : halves) {
    VXFlickrTokenStore::store({"ACC2", "ACCSEC2"});
    signIn()->setAndStoreFlickrAuthToken(c.token, c.secret);
    EXPECT_EQ(signIn()->flickrContext()->OAuthToken(), "");
    EXPECT_EQ(signIn()->flickrContext()->OAuthTokenSecret(), "");
    EXPECT_TRUE(VXFlickrTokenStore::read().empty());
  }
}

// The sign-in coming back as a callback URL through the sharing service,
// against a local Flickr.

constexpr const char* kRightCallback = "vivoruvi://auth?oauth_token=REQ1&oauth_verifier=VER5";

class FlickrSignInResumeTest : public sharetest::ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    setSettings(fake.settings());
    service = std::make_shared<share::VXSharingService>(shareObject);
    service->setCameraOnTop([this] { return cameraOnTop; });
    signIn = service->flickrSignIn();
    shareObject->setShareImage(photo(60, 40));
  }
  void TearDown() override {
    signIn.reset();
    service.reset();
    ShareTest::TearDown();
  }
  // The Flickr tile without a token: the road fetches a request token and
  // opens the sign-in page.
  void startSignIn() {
    const size_t opened = plat::Application::shared().openedURLs().size();
    shareObject->shareToFlickr();
    ASSERT_TRUE(loop().runUntil([&] { return plat::Application::shared().openedURLs().size() > opened; }, 20));
  }
  void settle() {
    ASSERT_TRUE(loop().runUntil([&] { return signIn->sessionInfo().empty(); }, 20));
    loop().runUntil([] { return false; }, 0.3);
  }
  size_t exchanges() const { return fake.requestsTo("/services/oauth/access_token").size(); }
  std::optional<bool> open(const std::string& url) { return service->handleOpenURL(url); }

  sharetest::FlickrFake fake;
  std::shared_ptr<share::VXSharingService> service;
  std::shared_ptr<share::VXFlickrSignIn> signIn;
  bool cameraOnTop = true;
};

TEST_F(FlickrSignInResumeTest, TheIssuedTokenSignsInAndResumesTheUpload) {
  plat::LogCapture log;
  startSignIn();
  EXPECT_EQ(open(kRightCallback), std::optional<bool>(true));
  ASSERT_TRUE(loop().runUntil([&] { return !progress->calls.empty() && progress->calls.back() == "finished"; }, 20));
  EXPECT_EQ(share::VXFlickrTokenStore::read().token, "ACC2");
  EXPECT_EQ(fake.requestsTo("/services/upload/").size(), 1u);
  settle();

  // The request token is used up: the same callback again is refused.
  EXPECT_EQ(open(kRightCallback), std::optional<bool>(false));
  EXPECT_EQ(exchanges(), 1u);
  for (const auto& line : log.lines())
    for (const char* secret : {"VER5", "REQSEC1", "ACCSEC2"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(FlickrSignInResumeTest, ACallbackIsTakenOnlyForTheSignInThisProcessStarted) {
  // No sign-in started: a well-formed callback is refused.
  EXPECT_EQ(open(kRightCallback), std::optional<bool>(false));
  settle();
  EXPECT_EQ(exchanges(), 0u);
  EXPECT_TRUE(share::VXFlickrTokenStore::read().empty());

  // A sign-in runs: a callback with another request token is refused and
  // leaves the sign-in waiting for its own.
  startSignIn();
  EXPECT_EQ(open("vivoruvi://auth?oauth_token=FORGED&oauth_verifier=VER5"), std::optional<bool>(false));
  settle();
  EXPECT_EQ(exchanges(), 0u);
  EXPECT_EQ(signIn->flickrContext()->OAuthToken(), "REQ1");

  // Its own token goes through; with another screen on top nothing uploads.
  cameraOnTop = false;
  EXPECT_EQ(open(kRightCallback), std::optional<bool>(true));
  settle();
  EXPECT_EQ(exchanges(), 1u);
  EXPECT_EQ(share::VXFlickrTokenStore::read().token, "ACC2");
  EXPECT_TRUE(fake.requestsTo("/services/upload/").empty());
  EXPECT_TRUE(progress->calls.empty());
}

TEST_F(FlickrSignInResumeTest, AFailedExchangeLeavesTheSignInOpenForTheNextOne) {
  // The service refuses the verifier: an alert, nothing stored, no step left.
  startSignIn();
  EXPECT_EQ(open("vivoruvi://auth?oauth_token=REQ1&oauth_verifier=WRONG"), std::optional<bool>(true));
  settle();
  EXPECT_TRUE(alertShown());
  loop().advance(5);
  EXPECT_TRUE(share::VXFlickrTokenStore::read().empty());

  // A new sign-in from the tile completes.
  startSignIn();
  EXPECT_EQ(open(kRightCallback), std::optional<bool>(true));
  ASSERT_TRUE(loop().runUntil([&] { return !progress->calls.empty() && progress->calls.back() == "finished"; }, 20));
}

}  // namespace
