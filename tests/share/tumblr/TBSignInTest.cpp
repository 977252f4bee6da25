// The browser sign-in end to end against a loopback fake of the service:
// the test's "browser" follows the authorisation page's redirect to the
// callback URL, which comes back through the application's URL dispatch.

#include <gtest/gtest.h>

#include "platform/net/Url.h"
#include "share/httpop/HTHTTPOperation.h"
#include "share/httpop/HTHTTPOperationQueue.h"
#include "share/tumblr/TBFunctions.h"
#include "TumblrFixture.h"

namespace {

using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

// What the shell will do: hand "tumblr://" URLs to the client.
class CallbackDelegate : public plat::ApplicationDelegate {
 public:
  explicit CallbackDelegate(tumblr::TBAPIClient& client) : client_(client) {}
  bool openURL(plat::Application&, const std::string& url, const std::string&) override {
    return url.rfind("tumblr://", 0) == 0 && client_.handleOpenURL(url);
  }

 private:
  tumblr::TBAPIClient& client_;
};

// done is set once the sign-in completion runs, and error stays empty on success.
struct SignIn {
  bool done = false;
  std::optional<plat::Error> error;
};

class TBSignInTest : public tumblrtest::TumblrTest {
 protected:
  // Its '+' and '/' escape to RT%2B1%2Fx, the form in which the authorisation page and the access
  // request must carry it.
  std::string requestToken = "RT+1/x";  // needs escaping in the authorisation address
  std::string verifier = "V-42";

  void SetUp() override {
    TumblrTest::SetUp();
    plat::Application::shared().setDelegate(std::make_shared<CallbackDelegate>(*client));
    // One fallback answers all three OAuth endpoints and gives 404 for anything else.
    server.setFallback([this](const LoopbackRequest& r) {
      if (r.path() == "/oauth/request_token")
        return LoopbackResponse::text("oauth_token=" + tumblr::TBEscapeValue(requestToken) +
                                      "&oauth_token_secret=RS&oauth_callback_confirmed=true");
      if (r.path() == "/oauth/authorize") {
        // The fake acts as a user who approves: it echoes the page's oauth_token and the current
        // verifier in a redirect to the callback.
        auto q = tumblr::TBParseQuery(r.target.substr(r.target.find('?') + 1));
        return LoopbackResponse::redirect(302, "tumblr://tumblr-authorize?oauth_token=" +
                                                   tumblr::TBEscapeValue(q["oauth_token"]) +
                                                   "&oauth_verifier=" + verifier);
      }
      if (r.path() == "/oauth/access_token") {
        // The verifier is read when the access request arrives. With "V-other" in the callback and
        // "V-42" set again, the body mismatches and the reply is 401.
        if (r.body != "oauth_verifier=" + verifier) return LoopbackResponse::text("bad verifier", 401);
        return LoopbackResponse::text("oauth_token=AT&oauth_token_secret=AS");
      }
      return LoopbackResponse::text("unknown", 404);
    });
  }

  std::function<void(const std::optional<plat::Error>&)> recordInto(SignIn& s) {
    // The lambda captures s by reference, so the SignIn must outlive the flow.
    return [&s](const std::optional<plat::Error>& e) {
      s.done = true;
      s.error = e;
    };
  }

  // The page the client opened in the browser, once it has opened one.
  std::optional<std::string> openedPage() {
    // This waits on the main loop until the client has asked the application to open a page.
    if (!loop().runUntil([] { return !plat::Application::shared().openedURLs().empty(); }, 20)) return std::nullopt;
    return plat::Application::shared().openedURLs().back();
  }

  // The browser: loads the page and takes the address it redirects to.
  std::string follow(const std::string& page) {
    auto op = httpop::HTHTTPOperation::withURLString(page);
    // The first send, with no redirect, goes ahead. The proposed redirect is declined, so the
    // operation stops at the 302 and keeps its Location header.
    op->setWillSendRequestRedirectBlock([](httpop::HTHTTPOperation&, const plat::UrlRequest& request,
                                           const plat::UrlResponse* redirect) -> std::optional<plat::UrlRequest> {
      if (redirect) return std::nullopt;
      return request;
    });
    op->startAndWaitUntilFinished();
    return op->responseHeaders().value("Location").value_or("");
  }
};

TEST_F(TBSignInTest, TheBrowserRoundTripEndsWithTheAccessTokenInTheKeychain) {
  SignIn result;
  client->authenticate("tumblr", recordInto(result));
  auto page = openedPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(*page, server.url("/oauth/authorize?oauth_token=RT%2B1%2Fx"));
  std::string callback = follow(*page);
  ASSERT_EQ(callback.rfind("tumblr://tumblr-authorize?", 0), 0u) << callback;
  // The callback enters through the application's dispatch, and from there reaches
  // CallbackDelegate and the client.
  EXPECT_TRUE(plat::Application::shared().handleOpenURL(callback));
  ASSERT_TRUE(loop().runUntil([&] { return result.done; }, 20));
  EXPECT_FALSE(result.error);
  EXPECT_EQ(client->OAuthToken(), "AT");
  EXPECT_EQ(client->OAuthTokenSecret(), "AS");
  // The authenticator's own token stays empty, while the access token goes to the client.
  EXPECT_EQ(authenticator->OAuthToken(), "");  // the flow keeps nothing

  auto requests = server.requests();
  ASSERT_GE(requests.size(), 3u);
  // The first request carries the escaped callback and no oauth_token, since no token exists yet.
  EXPECT_EQ(requests[0].target, "/oauth/request_token?oauth_callback=tumblr%3A%2F%2Ftumblr-authorize");
  EXPECT_EQ(requests[0].header("Authorization").find("oauth_token="), std::string::npos);
  const LoopbackRequest& access = requests.back();
  EXPECT_EQ(access.method, "POST");
  // The access request is signed with the request token, escaped in the header.
  EXPECT_NE(access.header("Authorization").find("oauth_token=\"RT%2B1%2Fx\""), std::string::npos);
  EXPECT_EQ(access.header("User-Agent"), "TBTumblrClient");
}

TEST_F(TBSignInTest, OnlyTheCallbackOfTheTokenAskedForIsTaken) {
  SignIn result;
  client->authenticate("tumblr", recordInto(result));
  ASSERT_TRUE(openedPage());
  size_t before = server.requestCount();
  const char* refused[] = {
      "tumblr://tumblr-authorize?oauth_token=FORGED&oauth_verifier=V-42",
      "tumblr://elsewhere?oauth_token=RT%2B1%2Fx&oauth_verifier=V-42",
      "tumblr://tumblr-authorize?oauth_verifier=V-42",
  };
  // A forged token, another callback host and a missing token are each turned away.
  for (const char* url : refused) EXPECT_FALSE(plat::Application::shared().handleOpenURL(url)) << url;
  // The predicate is never true, so the loop just runs for 0.2 to let any wrongly started work
  // show itself.
  loop().runUntil([] { return false; }, 0.2);
  EXPECT_FALSE(result.done);
  EXPECT_EQ(server.requestCount(), before);
  // The genuine callback still completes the flow.
  EXPECT_TRUE(plat::Application::shared().handleOpenURL(follow(plat::Application::shared().openedURLs().back())));
  ASSERT_TRUE(loop().runUntil([&] { return result.done; }, 20));
  EXPECT_FALSE(result.error);
  EXPECT_EQ(client->OAuthToken(), "AT");
}

TEST_F(TBSignInTest, ARefusalOrAFailureLeavesTheUserSignedOut) {
  // An old token is set first, so its clearing shows that a refusal signs the user out.
  client->setOAuthToken("old");
  SignIn refused;
  client->authenticate("tumblr", recordInto(refused));
  ASSERT_TRUE(openedPage());
  // A callback with neither token nor verifier is unhandled, yet it still ends the flow with the
  // "Permission denied by user" error.
  EXPECT_FALSE(plat::Application::shared().handleOpenURL("tumblr://tumblr-authorize"));
  ASSERT_TRUE(loop().runUntil([&] { return refused.done; }, 20));
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->domain(), "Permission denied by user");
  EXPECT_EQ(client->OAuthToken(), "");

  // A rejected verifier: the service's status comes back as the code.
  verifier = "V-other";
  SignIn rejected;
  client->authenticate("tumblr", recordInto(rejected));
  // The second authenticate opens a second page, hence waiting for two opened URLs.
  ASSERT_TRUE(loop().runUntil([] { return plat::Application::shared().openedURLs().size() == 2; }, 20));
  std::string callback = follow(plat::Application::shared().openedURLs().back());
  verifier = "V-42";
  EXPECT_TRUE(plat::Application::shared().handleOpenURL(callback));
  ASSERT_TRUE(loop().runUntil([&] { return rejected.done; }, 20));
  ASSERT_TRUE(rejected.error);
  EXPECT_EQ(rejected.error->domain(), "Authentication request failed");
  EXPECT_EQ(rejected.error->code(), 401);
}

TEST_F(TBSignInTest, XAuthNeedsANameAndAPassword) {
  SignIn missing;
  // An empty password fails through the callback before any request is sent.
  client->xAuth("user", "", recordInto(missing));
  ASSERT_TRUE(loop().runUntil([&] { return missing.done; }, 5));
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
