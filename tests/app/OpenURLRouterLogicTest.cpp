#include <gtest/gtest.h>

#include "RecordingServices.h"
#include "app/VXOpenURLRouter.h"
#include "platform/core/Log.h"

namespace {

using apptest::Journal;

struct RouterFixture : ::testing::Test {
  Journal journal = apptest::makeJournal();
  std::shared_ptr<apptest::RecordingSharing> sharing = std::make_shared<apptest::RecordingSharing>(journal);
  bool cameraOnTop = false;
  app::VXOpenURLRouter router{sharing, [this] { return cameraOnTop; }};
};

TEST_F(RouterFixture, RoutesByPrefix) {
  struct Case {
    const char* url;
    const char* firstCall;  // "" when no service is called
    bool answer;
  } cases[] = {
      {"db-abc123://1/connect?oauth_token=x", "dropbox.handleOpenURL db-abc123://1/connect?oauth_token=x", true},
      {"tumblr://tumblr-authorize?oauth_token=t", "tumblr.handleOpenURL tumblr://tumblr-authorize?oauth_token=t", true},
      {"vivoruvi://auth?oauth_token=a&oauth_verifier=b", "flickr.extract vivoruvi://auth?oauth_token=a&oauth_verifier=b vivoruvi://auth", true},
      {"https://example.org/db-", "", true},  // prefix only, not anywhere
      {"gleamrix://app", "", true},
      {"DB-abc://x", "", true},  // case matters
      {"tumblr:/x", "", true},
  };
  for (const auto& c : cases) {
    journal->clear();
    EXPECT_EQ(router.openURL(c.url), c.answer) << c.url;
    if (*c.firstCall) {
      ASSERT_FALSE(journal->empty()) << c.url;
      EXPECT_EQ(journal->front(), c.firstCall);
    } else {
      EXPECT_TRUE(journal->empty()) << c.url;
    }
  }
}

TEST_F(RouterFixture, DropboxCallback) {
  plat::LogCapture log;
  // Refused by the session: NO, nothing else.
  sharing->dropboxAccepts = false;
  EXPECT_FALSE(router.openURL("db-key://1/connect"));
  EXPECT_EQ(journal->size(), 1u);

  // Accepted and linked with the home screen on top: linked, no upload.
  sharing->dropboxAccepts = true;
  sharing->dropboxLinked = true;
  journal->clear();
  EXPECT_TRUE(router.openURL("db-key://1/connect"));
  EXPECT_EQ(*journal, std::vector<std::string>{"dropbox.handleOpenURL db-key://1/connect"});
  EXPECT_TRUE(log.contains("App linked successfully!"));

  // The camera on top resumes the Dropbox share.
  cameraOnTop = true;
  journal->clear();
  EXPECT_TRUE(router.openURL("db-key://1/connect"));
  EXPECT_EQ(journal->back(), "share.shareToDropbox");

  // Accepted but not linked (a cancelled sign-in): YES, no upload.
  sharing->dropboxLinked = false;
  journal->clear();
  EXPECT_TRUE(router.openURL("db-key://1/cancel"));
  EXPECT_EQ(journal->size(), 1u);
}

TEST_F(RouterFixture, TumblrAnswerIsTheClientsAnswer) {
  sharing->tumblrAccepts = false;
  EXPECT_FALSE(router.openURL("tumblr://tumblr-authorize"));
  sharing->tumblrAccepts = true;
  EXPECT_TRUE(router.openURL("tumblr://tumblr-authorize"));
}

TEST_F(RouterFixture, FlickrCallback) {
  plat::LogCapture log;
  EXPECT_TRUE(router.openURL("vivoruvi://auth?oauth_token=a&oauth_verifier=b"));
  EXPECT_EQ(*journal, (std::vector<std::string>{
                          "flickr.extract vivoruvi://auth?oauth_token=a&oauth_verifier=b vivoruvi://auth",
                          "flickr.sessionInfo kGetAccessTokenStep", "flickr.fetchAccessToken tok ver"}));

  // A request is running: ignored, answered YES.
  journal->clear();
  EXPECT_TRUE(router.openURL("vivoruvi://auth?oauth_token=c&oauth_verifier=d"));
  EXPECT_TRUE(journal->empty());
  EXPECT_TRUE(log.contains("Already running some other request"));

  // A callback that is refused: logged without its query (it may carry a
  // token and verifier), NO.
  sharing->flickrStep.clear();
  sharing->flickrCallbackValid = false;
  journal->clear();
  EXPECT_FALSE(router.openURL("vivoruvi://auth?oauth_token=a&oauth_verifier=SECRETVER"));
  EXPECT_EQ(journal->size(), 1u);
  EXPECT_TRUE(log.contains("Cannot obtain token/secret from URL: vivoruvi://auth"));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("SECRETVER"), std::string::npos) << line;
}

}  // namespace
