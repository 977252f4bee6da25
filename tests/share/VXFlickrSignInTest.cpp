#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FlickrFake.h"
#include "ShareFixture.h"
#include "platform/store/UserDefaults.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXFlickrSteps.h"
#include "share/VXFlickrTokenStore.h"
#include "share/VXFlickrService.h"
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
    ASSERT_FALSE(flickr()->signIn()->flickrContext()->OAuthToken().empty());
    flickr()->start();
    ASSERT_EQ(flickr()->signIn()->sessionInfo(), share::kCheckTokenStep);
    ASSERT_TRUE(loop().runUntil([&] { return flickr()->signIn()->sessionInfo().empty(); }, 20));
  }

  sharetest::FlickrFake fake;
  std::shared_ptr<share::VXSharingService> service;
  share::VXFlickrService* flickr() const { return service->service<share::VXFlickrService>(share::VXShareTarget::Flickr); }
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
    EXPECT_EQ(flickr()->signIn()->flickrContext()->OAuthToken(), c.kept ? "ACC2" : "");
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
  flickr()->start();
  EXPECT_EQ(flickr()->signIn()->sessionInfo(), "");
  EXPECT_EQ(flickr()->signIn()->flickrContext()->OAuthToken(), "ACC2");
}

TEST_F(FlickrSignInTest, TheTokenPairLivesInTheSecretStore) {
  // A pair an older version left in the defaults moves into the secret store.
  auto& defaults = plat::UserDefaults::standard();
  defaults.setObject(plat::Value("OLD1"), VXFlickrTokenStore::kTokenKey);
  defaults.setObject(plat::Value("OLDSEC1"), VXFlickrTokenStore::kSecretKey);
  defaults.synchronize();
  launch();
  EXPECT_EQ(flickr()->signIn()->flickrContext()->OAuthToken(), "OLD1");
  EXPECT_EQ(flickr()->signIn()->flickrContext()->OAuthTokenSecret(), "OLDSEC1");
  EXPECT_TRUE(defaults.objectForKey(VXFlickrTokenStore::kTokenKey).isNull());
  EXPECT_EQ(fileText(defaults.path()).find("OLDSEC1"), std::string::npos);

  // A new pair is stored, readable at the next launch, and never in the defaults.
  flickr()->signIn()->setAndStoreFlickrAuthToken("ACC2", "ACCSEC2");
  defaults.synchronize();
  EXPECT_EQ(fileText(defaults.path()).find("ACCSEC2"), std::string::npos);
  launch();
  EXPECT_EQ(flickr()->signIn()->flickrContext()->OAuthToken(), "ACC2");

  // Half a pair is no pair: both are forgotten.
  struct Case {
    const char* token;
    const char* secret;
  } halves[] = {{"ACC3", ""}, {"", "ACCSEC3"}};
  for (auto& c : halves) {
    VXFlickrTokenStore::store({"ACC2", "ACCSEC2"});
    flickr()->signIn()->setAndStoreFlickrAuthToken(c.token, c.secret);
    EXPECT_EQ(flickr()->signIn()->flickrContext()->OAuthToken(), "");
    EXPECT_EQ(flickr()->signIn()->flickrContext()->OAuthTokenSecret(), "");
    EXPECT_TRUE(VXFlickrTokenStore::read().empty());
  }
}

}  // namespace
