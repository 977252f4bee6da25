#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/VXOpenURLRouter.h"
#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "share/FlickrFake.h"
#include "share/ShareFixture.h"
#include "share/VXFlickrTokenStore.h"
#include "share/VXFlickrService.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXSharingService.h"
#include "share/flickr/FKFlickrAPIContext.h"

// The Flickr sign-in coming back through the shell's URL router to the
// sharing service, against a local Flickr.

namespace {

constexpr const char* kRightCallback = "vivoruvi://auth?oauth_token=REQ1&oauth_verifier=VER5";

class FlickrSignInResumeTest : public sharetest::ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    setSettings(fake.settings());
    service = std::make_shared<share::VXSharingService>(shareObject);
    service->setCameraOnTop([this] { return cameraOnTop; });
    router = std::make_unique<app::VXOpenURLRouter>(service);
    signIn = service->service<share::VXFlickrService>(share::VXShareTarget::Flickr)->signIn();
    shareObject->setShareImage(photo(60, 40));
  }
  void TearDown() override {
    router.reset();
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

  sharetest::FlickrFake fake;
  std::shared_ptr<share::VXSharingService> service;
  std::unique_ptr<app::VXOpenURLRouter> router;
  std::shared_ptr<share::VXFlickrSignIn> signIn;
  bool cameraOnTop = true;
};

TEST_F(FlickrSignInResumeTest, TheIssuedTokenSignsInAndResumesTheUpload) {
  plat::LogCapture log;
  startSignIn();
  EXPECT_TRUE(router->openURL(kRightCallback));
  ASSERT_TRUE(loop().runUntil([&] { return !progress->calls.empty() && progress->calls.back() == "finished"; }, 20));
  EXPECT_EQ(share::VXFlickrTokenStore::read().token, "ACC2");
  EXPECT_EQ(fake.requestsTo("/services/upload/").size(), 1u);
  settle();

  // The request token is used up: the same callback again is refused.
  EXPECT_FALSE(router->openURL(kRightCallback));
  EXPECT_EQ(exchanges(), 1u);
  for (const auto& line : log.lines())
    for (const char* secret : {"VER5", "REQSEC1", "ACCSEC2"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(FlickrSignInResumeTest, ACallbackIsTakenOnlyForTheSignInThisProcessStarted) {
  // No sign-in started: a well-formed callback is refused.
  EXPECT_FALSE(router->openURL(kRightCallback));
  settle();
  EXPECT_EQ(exchanges(), 0u);
  EXPECT_TRUE(share::VXFlickrTokenStore::read().empty());

  // A sign-in runs: a callback with another request token is refused and
  // leaves the sign-in waiting for its own.
  startSignIn();
  EXPECT_FALSE(router->openURL("vivoruvi://auth?oauth_token=FORGED&oauth_verifier=VER5"));
  settle();
  EXPECT_EQ(exchanges(), 0u);
  EXPECT_EQ(signIn->flickrContext()->OAuthToken(), "REQ1");

  // Its own token goes through; with another screen on top nothing uploads.
  cameraOnTop = false;
  EXPECT_TRUE(router->openURL(kRightCallback));
  settle();
  EXPECT_EQ(exchanges(), 1u);
  EXPECT_EQ(share::VXFlickrTokenStore::read().token, "ACC2");
  EXPECT_TRUE(fake.requestsTo("/services/upload/").empty());
  EXPECT_TRUE(progress->calls.empty());
}

TEST_F(FlickrSignInResumeTest, AFailedExchangeLeavesTheRouterOpenForTheNextSignIn) {
  // The service refuses the verifier: an alert, nothing stored, no step left.
  startSignIn();
  EXPECT_TRUE(router->openURL("vivoruvi://auth?oauth_token=REQ1&oauth_verifier=WRONG"));
  settle();
  EXPECT_TRUE(alertShown());
  loop().advance(5);
  EXPECT_TRUE(share::VXFlickrTokenStore::read().empty());

  // A new sign-in from the tile completes.
  startSignIn();
  EXPECT_TRUE(router->openURL(kRightCallback));
  ASSERT_TRUE(loop().runUntil([&] { return !progress->calls.empty() && progress->calls.back() == "finished"; }, 20));
}

}  // namespace
