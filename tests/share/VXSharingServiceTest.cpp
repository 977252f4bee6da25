#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "ShareFixture.h"
#include "platform/core/Log.h"
#include "platform/store/Paths.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXSharingService.h"
#include "share/dropbox/DRSession.h"
#include "share/flickr/FKFlickrAPIContext.h"
#include "share/tumblr/TBAPIClient.h"
#include "share/tumblr/TBTumblrAuthenticator.h"

// The sharing service as the shell reaches it, over the real clients: the
// dispatch of callback URLs by their start, and what the start-up clears.

namespace {

class SharingServiceTest : public sharetest::ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    previousSession = share::dropbox::DRSession::sharedSession();
    authenticator = std::make_unique<tumblr::TBTumblrAuthenticator>();
    client = std::make_unique<tumblr::TBAPIClient>(*authenticator);
    service = std::make_shared<share::VXSharingService>(shareObject, client.get());
    setSettings({{"DropboxAppKey", "testkey"}, {"DropboxAppSecret", "testsecret"}});
    service->setCameraOnTop([] { return true; });
  }
  void TearDown() override {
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
};

// A callback reaches the service whose prefix begins the URL's text, which
// refuses it when nobody started its sign-in (the share does not resume);
// a URL that no prefix begins reaches none, and the shell accepts it.
TEST_F(SharingServiceTest, ACallbackReachesTheServiceWhosePrefixBeginsIt) {
  service->startServices();
  plat::LogCapture log;
  struct Case {
    const char* url;
    std::optional<bool> answer;
    const char* logged;  // what the service that took it logs, if anything
  } cases[] = {
      {"db-testkey://1/connect?oauth_token=t&oauth_token_secret=s&uid=9&state=x", false, nullptr},
      {"tumblr://tumblr-authorize?oauth_token=t&oauth_verifier=v", false, nullptr},
      {"vivoruvi://auth?oauth_token=t&oauth_verifier=v", false, "Cannot obtain token/secret from URL: vivoruvi://auth"},
      {"https://example.org/db-", std::nullopt, nullptr},  // the start of the text, not anywhere in it
      {"gleamrix://app", std::nullopt, nullptr},
      {"DB-testkey://1/connect", std::nullopt, nullptr},  // case matters
      {"Vivoruvi://auth?oauth_token=t&oauth_verifier=v", std::nullopt, nullptr},
      {"tumblr:/x", std::nullopt, nullptr},
      {"", std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    log.clear();
    EXPECT_EQ(service->handleOpenURL(c.url), c.answer) << c.url;
    if (c.logged) {
      EXPECT_TRUE(log.contains(c.logged)) << c.url;
    }
    loop().advance(1);
  }
  EXPECT_FALSE(share::dropbox::DRSession::sharedSession()->isLinked());
  EXPECT_TRUE(client->OAuthToken().empty());
  EXPECT_TRUE(service->flickrSignIn()->flickrContext()->OAuthToken().empty());
  EXPECT_TRUE(progress->calls.empty()) << "no share resumed";
}

// A run that ended without its roads' cleaning (a crash, a kill) left photo
// copies in the private tmp folder: the next start removes them, and
// nothing else of the folder.
TEST_F(SharingServiceTest, StartUpRemovesThePhotoCopiesARunLeftBehind) {
  const std::string tmp = plat::Paths::shared().temporary();
  const std::string left[] = {share::VXShareObject::uploadFilePath(), share::VXShareObject::instagramFilePath(),
                              tmp + "/com.vexlo.flickr.upload.6F1A", tmp + "/.Vexlo.jpg.tmp.4Xk2a1"};
  const std::string kept = tmp + "/url-hand-off";
  for (const auto& path : left) std::ofstream(path) << "\xFF\xD8\xFF photo";
  std::ofstream(kept) << "x";
  service->startServices();
  for (const auto& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::exists(kept));
}

}  // namespace
