#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/VXOpenURLRouter.h"
#include "share/ShareFixture.h"
#include "share/VXFlickrService.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXSharingService.h"
#include "share/flickr/FKFlickrAPIContext.h"
#include "share/dropbox/DRSession.h"
#include "share/tumblr/TBAPIClient.h"
#include "share/tumblr/TBTumblrAuthenticator.h"

// The router's "db-", "tumblr://" and "vivoruvi://" dispatch reaching the
// real clients behind the sharing service: a callback for a sign-in nobody
// started is refused by each, and the share does not resume.

namespace {

class ServiceCallbackRoutingTest : public sharetest::ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    // The shared Dropbox session is process-wide, so it is saved here and put back in TearDown,
    // whatever the service sets in the meantime.
    previousSession = share::dropbox::DRSession::sharedSession();
    authenticator = std::make_unique<tumblr::TBTumblrAuthenticator>();
    client = std::make_unique<tumblr::TBAPIClient>(*authenticator);
    service = std::make_shared<share::VXSharingService>(shareObject, client.get());
    setSettings({{"DropboxAppKey", "testkey"}, {"DropboxAppSecret", "testsecret"}});
    service->setCameraOnTop([] { return true; });
    service->startServices();
    router = std::make_unique<app::VXOpenURLRouter>(service);
  }
  void TearDown() override {
    // The objects are torn down in reverse order of construction: the router holds the service,
    // the service holds a raw pointer to the client, and the client holds a reference to the
    // authenticator, so each goes before what it uses.
    router.reset();
    service.reset();
    client.reset();
    authenticator.reset();
    share::dropbox::DRSession::setSharedSession(previousSession);
    ShareTest::TearDown();
  }

  std::shared_ptr<share::dropbox::DRSession> previousSession;
  std::unique_ptr<tumblr::TBTumblrAuthenticator> authenticator;
  std::unique_ptr<tumblr::TBAPIClient> client;
  std::shared_ptr<share::VXSharingService> service;
  std::unique_ptr<app::VXOpenURLRouter> router;
};

TEST_F(ServiceCallbackRoutingTest, CallbacksOfSignInsNobodyStartedAreRefused) {
  const char* urls[] = {
      "db-testkey://1/connect?oauth_token=t&oauth_token_secret=s&uid=9&state=x",
      "tumblr://tumblr-authorize?oauth_token=t&oauth_verifier=v",
      "vivoruvi://auth?oauth_token=t&oauth_verifier=v",
  };
  for (const char* url : urls) {
    EXPECT_FALSE(router->openURL(url)) << url;
    // The loop is advanced a second after each URL so that work deferred by that URL has run
    // before the next URL and before the checks.
    loop().advance(1);
  }
  EXPECT_FALSE(share::dropbox::DRSession::sharedSession()->isLinked());
  EXPECT_TRUE(client->OAuthToken().empty());
  EXPECT_TRUE(service->service<share::VXFlickrService>(share::VXShareTarget::Flickr)
                  ->signIn()
                  ->flickrContext()
                  ->OAuthToken()
                  .empty());
  EXPECT_TRUE(progress->calls.empty()) << "no share resumed";
}

}  // namespace
