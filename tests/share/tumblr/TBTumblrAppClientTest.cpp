// The Tumblr application's URL scheme: what is opened, and that nothing is
// opened without the application (this program handling the scheme is not
// it).

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "share/tumblr/TBTumblrAppClient.h"
#include "support/DesktopStandIns.h"
#include "support/TestEnvironment.h"

namespace {

using tumblr::TBTumblrAppClient;

class TBTumblrAppClientTest : public vxtest::VexloTest {
 protected:
  std::shared_ptr<plat::Application> previous = plat::Application::setShared(std::make_shared<plat::Application>());
  ~TBTumblrAppClientTest() override { plat::Application::setShared(previous); }
  const std::vector<std::string>& opened() { return plat::Application::shared().openedURLs(); }
};

TEST_F(TBTumblrAppClientTest, WithoutTheApplicationNothingIsOpened) {
  EXPECT_FALSE(TBTumblrAppClient::isTumblrInstalled());
  TBTumblrAppClient::viewDashboard();
  TBTumblrAppClient::createTextPost("t", "b", "x");
  EXPECT_TRUE(opened().empty());
}

TEST_F(TBTumblrAppClientTest, ActionsOpenOneEscapedCallbackUrl) {
  plat::Application::shared().addOpenableScheme("tumblr");
  ASSERT_TRUE(TBTumblrAppClient::isTumblrInstalled());
  const struct {
    const char* what;
    std::function<void()> act;
    const char* url;
  } cases[] = {
      {"dashboard", [] { TBTumblrAppClient::viewDashboard(); }, "tumblr://x-callback-url/dashboard?referrer=TBTumblrClient"},
      {"a post without id", [] { TBTumblrAppClient::viewPost(std::nullopt, "demo"); },
       "tumblr://x-callback-url/blog?blogName=demo&referrer=TBTumblrClient"},
      {"a link with its own query",
       [] { TBTumblrAppClient::createLinkPost("T", "http://e.org/?a=1&b=2", std::nullopt, "x", "vexlo://ok", std::nullopt); },
       "tumblr://x-callback-url/link?referrer=TBTumblrClient&tags=x&title=T&url=http%3A%2F%2Fe.org%2F%3Fa%3D1%26b%3D2&"
       "x-success=vexlo%3A%2F%2Fok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = opened().size();
    c.act();
    ASSERT_EQ(opened().size(), before + 1);
    EXPECT_EQ(opened().back(), c.url);
  }
  size_t before = opened().size();
  TBTumblrAppClient::viewTag(std::nullopt);
  TBTumblrAppClient::viewBlog(std::nullopt);
  EXPECT_EQ(opened().size(), before);
}

// The bundle registers tumblr:// for the program itself, so on a desktop
// where nothing else does the desktop names this program as its handler:
// that is no Tumblr application, and its actions must not loop back in.
TEST_F(TBTumblrAppClientTest, OnlyThisProgramHandlingTheSchemeIsNoTumblrApplication) {
  vxtest::DesktopStandIns desktop;
  desktop.setSchemeHandlers({{"tumblr", "vexlo.desktop"}});
  vxtest::PathWith path(desktop.folder());
  auto& app = plat::Application::shared();
  app.setDesktopUse(plat::DesktopUse::Desktop);
  ASSERT_TRUE(app.isOwnURL("tumblr://x-callback-url/dashboard"));
  EXPECT_FALSE(TBTumblrAppClient::isTumblrInstalled());
  TBTumblrAppClient::viewDashboard();
  loop().advance(0);
  EXPECT_TRUE(opened().empty());
  EXPECT_TRUE(desktop.calls("xdg-open").empty());
}

}  // namespace
