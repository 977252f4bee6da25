// The web view against a loopback server: text shown, every navigation
// asked about, refusals and failures reported with their codes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/UrlConnection.h"
#include "platform/ui/WebView.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/RefusedPort.h"

namespace {

using vxtest::LoopbackResponse;

// Records the path of every navigation asked about, refuses only the path held in refuse, and
// counts starts, finishes and failures.
struct Recorder : plat::WebViewDelegate {
  std::vector<std::string> asked;
  std::string refuse;  // a path whose navigation is refused
  int started = 0, finished = 0;
  std::vector<plat::Error> failures;
  bool shouldStartLoadWithRequest(plat::WebView&, const plat::UrlRequest& r) override {
    asked.push_back(r.url.path());
    return r.url.path() != refuse;
  }
  void webViewDidStartLoad(plat::WebView&) override { ++started; }
  void webViewDidFinishLoad(plat::WebView&) override { ++finished; }
  void didFailLoadWithError(plat::WebView&, const plat::Error& e) override { failures.push_back(e); }
};

class WebViewTest : public vxtest::VexloTest {
 protected:
  // Builds a request for path on the loopback server's address.
  plat::UrlRequest request(const std::string& path) { return plat::UrlRequest(*plat::Url::parse(server.url(path))); }
  vxtest::LoopbackHttpServer server;
  std::shared_ptr<plat::WebView> view = std::make_shared<plat::WebView>(plat::Rect(0, 0, 320, 480));
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  // The delegate is attached before any load starts.
  void SetUp() override { view->setDelegate(recorder); }
};

TEST_F(WebViewTest, ShowsThePageTextAfterAskingForEveryNavigation) {
  server.route("/start", LoopbackResponse::redirect(302, "/page"));
  server.route("/page", LoopbackResponse::text(
      "<html><head><script>document.write('x')</script><style>b{}</style></head>"
      "<body><p>Sign in</p>\n  <b>to  Dropbox</b></body></html>"));
  // The redirect from /start to /page is asked about as a second navigation, yet only one start is
  // reported.
  view->loadRequest(request("/start"));
  ASSERT_TRUE(loop().runUntil([&] { return recorder->finished == 1; }));
  EXPECT_EQ(recorder->asked, (std::vector<std::string>{"/start", "/page"}));
  // Script and style contents are left out and runs of whitespace become one space in the shown
  // text.
  EXPECT_EQ(view->text(), "Sign in to Dropbox");
  EXPECT_EQ(view->pageURL()->path(), "/page");
  EXPECT_EQ(recorder->started, 1);
  EXPECT_TRUE(recorder->failures.empty());
  // Evaluating JavaScript here gives an empty string.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "");
}

TEST_F(WebViewTest, RefusedAndFailedLoadsReportTheirCodes) {
  server.route("/start", LoopbackResponse::redirect(302, "/elsewhere"));
  recorder->refuse = "/elsewhere";
  view->loadRequest(request("/start"));
  // Refusing the redirect target ends the load with the frame-load-interrupted code, and the
  // server saw only the /start request.
  ASSERT_TRUE(loop().runUntil([&] { return !recorder->failures.empty(); }));
  EXPECT_EQ(recorder->failures[0].domain(), plat::kWebKitErrorDomain);
  EXPECT_EQ(recorder->failures[0].code(), plat::kWebKitErrorFrameLoadInterrupted);
  EXPECT_EQ(server.requestCount(), 1u);

  // A refused first request loads nothing at all.
  recorder->refuse = "/start";
  view->loadRequest(request("/start"));
  // Checked at once, without running the loop: a refused first request never starts loading.
  EXPECT_FALSE(view->isLoading());

  // RefusedPort gives an address where connections are refused, reported with the cannot-connect
  // code.
  vxtest::RefusedPort dead;
  recorder->failures.clear();
  view->loadRequest(plat::UrlRequest(*plat::Url::parse(dead.url("/x"))));
  ASSERT_TRUE(loop().runUntil([&] { return !recorder->failures.empty(); }));
  EXPECT_EQ(recorder->failures[0].code(), plat::UrlErrorCannotConnectToHost);

  // A page behind a challenge shows the reply instead of waiting for credentials.
  LoopbackResponse denied = LoopbackResponse::basicChallenge("site");
  denied.body = "<p>Denied</p>";
  server.route("/private", denied);
  view->loadRequest(request("/private"));
  // None of the earlier loads finished, so finished reaching 1 means this one did.
  ASSERT_TRUE(loop().runUntil([&] { return recorder->finished == 1; }));
  EXPECT_EQ(view->text(), "Denied");
}

}  // namespace
