// Account linking through the web sign-in screen against the loopback
// service: its pages redirect to the callback scheme or elsewhere.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/store/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/UiFixture.h"
#include "support/TestEnvironment.h"
#include "support/net/RefusedPort.h"
#include "share/dropbox/DRConnectController.h"
#include "share/dropbox/DRSession.h"
#include "share/dropbox/DropboxTestService.h"
#include "share/oauth/DRQueryString.h"

namespace {

using namespace share::dropbox;
using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

// The shell's part: opened URLs go to the session.
struct Shell : plat::ApplicationDelegate {
  std::shared_ptr<DRSession> session;
  std::vector<std::string> urls;
  // Every opened URL is recorded, and the session's answer is returned as the application's
  // answer.
  bool openURL(plat::Application&, const std::string& url, const std::string&) override {
    urls.push_back(url);
    return session->handleOpenURL(url);
  }
};

class DRConnectControllerTest : public vxtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The shell is made the application delegate so callback URLs reach this session. root becomes
    // the window's root so that the sign-in can be presented on it.
    session = service.session();
    shell->session = session;
    plat::Application::shared().setDelegate(shell);
    window->setRootViewController(root);
  }
  void TearDown() override {
    plat::AlertView::visibleAlerts();
    // Loads the screen refused or cancelled end on their own threads.
    EXPECT_TRUE(vxtest::waitForNetworkWorkToEnd());
    UiTest::TearDown();
  }
  // The sign-in screen is the top of the navigation controller presented on root. The result is
  // null when nothing is presented or the top screen is another kind.
  DRConnectController* screen() {
    auto* nav = dynamic_cast<plat::NavigationController*>(root->presentedViewController().get());
    return nav ? dynamic_cast<DRConnectController*>(nav->topViewController()) : nullptr;
  }
  plat::NavigationController* navigation() {
    return dynamic_cast<plat::NavigationController*>(root->presentedViewController().get());
  }

  vxtest::DropboxTestService service{env.root()};
  std::shared_ptr<DRSession> session;
  std::shared_ptr<Shell> shell = std::make_shared<Shell>();
  std::shared_ptr<plat::ViewController> root = std::make_shared<plat::ViewController>();
};

TEST_F(DRConnectControllerTest, SignInPageRedirectsToTheCallbackAndLinks) {
  service.server().setFallback([](const LoopbackRequest& r) {
    // Any request is answered with a redirect to the callback that echoes the request's state
    // value, so the callback carries the state the sign-in sent.
    auto q = share::oauth::DRDictionaryWithQueryString(r.target.substr(r.target.find('?') + 1));
    return LoopbackResponse::redirect(
        302, "db-testkey://1/connect?oauth_token=tok&oauth_token_secret=sec&uid=31&state=" + q["state"]);
  });
  session->linkFromController(*root);
  ASSERT_TRUE(screen());
  EXPECT_EQ(screen()->title(), "Dropbox");
  ASSERT_TRUE(loop().runUntil([&] { return session->isLinked(); }));
  auto first = service.server().requests().at(0);
  EXPECT_EQ(first.path(), "/1/connect_login");
  // The first request carries the app key as k and also easl=1.
  EXPECT_NE(first.target.find("k=testkey&s="), std::string::npos);
  EXPECT_NE(first.target.find("&easl=1"), std::string::npos);
  // The linked token is stored under the uid from the callback, 31.
  EXPECT_EQ(session->credentialStoreForUserId(std::string("31"))->accessToken(), "tok");
  ASSERT_EQ(shell->urls.size(), 1u);
  loop().advance(1);
  // One second after linking, the presented flow has been dismissed.
  EXPECT_FALSE(root->presentedViewController());
}

// Pages of the web host open as pushed screens; anything else is refused
// and the screen stays as it was.
TEST_F(DRConnectControllerTest, OnlyTheWebHostsTlsPagesLoad) {
  const std::string elsewhere = service.server().url("/phish", "127.0.0.1");
  // The login page forwards to /1/more. Its embed_title, once decoded, becomes the pushed screen's
  // title.
  service.server().route("/1/connect_login", LoopbackResponse::redirect(302, service.url("/1/more?embed_title=Step%202")));
  service.server().route("/1/more", LoopbackResponse::text("<html><b>Sign in</b> here</html>"));
  session->linkFromController(*root);
  ASSERT_TRUE(loop().runUntil([&] { return navigation() && navigation()->viewControllers().size() == 2; }));
  loop().advance(1);
  ASSERT_TRUE(screen());
  EXPECT_EQ(screen()->title(), "Step 2");
  ASSERT_TRUE(loop().runUntil([&] { return screen()->hasLoaded(); }));
  // The web view's text is the page with its tags removed.
  EXPECT_EQ(screen()->webView()->text(), "Sign in here");

  // A page that sends the user to another host (or to plain http) goes nowhere.
  service.server().route("/1/more", LoopbackResponse::redirect(302, elsewhere));
  screen()->loadRequest();
  // The test waits for the redirect's request, then 0.3 s more so a stray push or alert would have
  // time to appear.
  loop().runUntil([&] { return service.server().requestCount() >= 3; });
  loop().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(navigation()->viewControllers().size(), 2u);
  for (const auto& r : service.server().requests()) EXPECT_NE(r.path(), "/phish");
  EXPECT_TRUE(plat::AlertView::visibleAlerts().empty());
  EXPECT_FALSE(session->isLinked());

  // Plain http on the web host itself is refused too, the screen's own page
  // included: the sign-in form would travel in the clear.
  const std::string plainHost = "http://localhost:" + std::to_string(service.server().port());
  // The same page through service.url passes, while the plain http form of it below is refused.
  EXPECT_TRUE(screen()->shouldStartLoadWithRequest(
      *screen()->webView(), plat::UrlRequest(*plat::Url::parse(service.url("/1/more?embed_title=Step%202")))));
  for (const char* path : {"/1/more?embed_title=Step%202", "/1/next"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(screen()->shouldStartLoadWithRequest(*screen()->webView(),
                                                      plat::UrlRequest(*plat::Url::parse(plainHost + path))));
  }
  ASSERT_EQ(navigation()->viewControllers().size(), 2u) << "a plain page was opened in a screen of its own";
  // A redirect to plain http on the web host itself is ignored as well, so no third screen is
  // pushed.
  service.server().route("/1/more", LoopbackResponse::redirect(302, plainHost + "/1/next"));
  const size_t before = service.server().requestCount();
  screen()->loadRequest();
  loop().runUntil([&] { return service.server().requestCount() > before; });
  loop().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(navigation()->viewControllers().size(), 2u);

  // Cancel closes the flow and hands over the cancel callback, which links nothing.
  screen()->cancel();
  EXPECT_EQ(shell->urls.back(), "db-testkey://1/cancel");
  loop().advance(1);
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_FALSE(session->isLinked());
}

TEST_F(DRConnectControllerTest, UnreachableServiceOffersRetry) {
  vxtest::RefusedPort refusing;
  const std::string dead = "localhost:" + std::to_string(refusing.port());
  // The web host is pointed at a port that refuses connections. The shared settings are cleared so
  // the link below runs against that host.
  setenv(plat::Settings::environmentName("DropboxWebHost").c_str(), dead.c_str(), 1);
  plat::Settings::setShared(nullptr);
  session->linkFromController(*root);
  ASSERT_TRUE(loop().runUntil([] { return !plat::AlertView::visibleAlerts().empty(); }));
  auto alert = plat::AlertView::visibleAlerts().front();
  EXPECT_EQ(alert->title(), "Internet connection lost");
  ASSERT_EQ(alert->numberOfButtons(), 2);
  // The alert offers Retry at index 1. Dismissing it with the cancel button closes the flow and
  // sends the cancel callback.
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "Retry");
  alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
  loop().advance(1);
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_EQ(shell->urls.back(), "db-testkey://1/cancel");
}

}  // namespace
