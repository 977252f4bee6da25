// The OAuth facade against a loopback service that checks every signature.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CredentialStorage.h"
#include "platform/net/UrlConnection.h"
#include "platform/store/Keychain.h"
#include "platform/store/SecretStore.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "share/oauth/OCOAuthAPI.h"
#include "share/oauth/OCOAuthAuthenticationMethodOAuth.h"
#include "share/oauth/OCOAuthAuthenticationMethodOAuthDelegate.h"
#include "share/oauth/OCOAuthNotifications.h"
#include "share/oauth/OCOAuthSignatureParameter.h"
#include "share/oauth/OCOAuthURLRequest.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/RefusedPort.h"

namespace {

using namespace share::oauth;
using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

// A service with the three token steps and two API calls. It recomputes the
// HMAC-SHA1 signature of every request from the secrets it issued.
class FakeService {
 public:
  // Every request goes to answer(), so paths it does not know get its 404 reply.
  FakeService() {
    server_.setFallback([this](const LoopbackRequest& r) { return answer(r); });
  }
  std::string url(const std::string& path) const { return server_.url(path); }
  int port() const { return server_.port(); }
  // check() appends from the server's side while the test thread reads, so the list is copied
  // under the lock.
  std::vector<std::string> badSignatures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bad_;
  }
  std::vector<LoopbackRequest> requests() const { return server_.requests(); }

 private:
  // Parameters arrive in the query, and check() runs before routing, so a bad signature is
  // recorded even when the reply is normal. The access-token step answers the request token "rt"
  // with "at", a session handle and an expiry of 3600. A later request carrying a session handle
  // gets "at2".
  LoopbackResponse answer(const LoopbackRequest& r) {
    auto query = r.target.find('?') == std::string::npos ? std::string() : r.target.substr(r.target.find('?') + 1);
    auto pairs = OCURLRequestParameter::parameterDictionaryFromString(query);
    check(r, query);
    const std::string token = pairs["oauth_token"];
    if (r.path() == "/oauth/request_token")
      return LoopbackResponse::text("oauth_token=rt&oauth_token_secret=rs&oauth_callback_confirmed=true");
    if (r.path() == "/oauth/access_token" && token == "rt")
      return LoopbackResponse::text(
          "oauth_token=at&oauth_token_secret=as&oauth_session_handle=sh&oauth_expires_in=3600");
    if (r.path() == "/oauth/access_token" && pairs.count("oauth_session_handle"))
      return LoopbackResponse::text("oauth_token=at2&oauth_token_secret=as2");
    if (r.path() == "/api/echo") {
      // The Latin-1 body and charset force the client to convert to UTF-8 before handing the text
      // on.
      LoopbackResponse latin = LoopbackResponse::text("caf\xE9");
      latin.headers = {{"Content-Type", "text/plain; charset=iso-8859-1"}};
      return latin;
    }
    if (r.path() == "/api/problem") {
      // A challenge the loader must decline, so the reply itself loads.
      LoopbackResponse denied = LoopbackResponse::basicChallenge("api");
      denied.body = "oauth_problem=token_rejected";
      return denied;
    }
    if (r.path() == "/api/endless") {
      // Ends well past the client's limit, so a client without one finishes
      // and the test says so instead of waiting.
      LoopbackResponse endless = LoopbackResponse::endlessBody("text/plain");
      // Four times the default reply limit: a client that honours the limit fails first, while one
      // without a limit still sees the connection close and finishes.
      endless.closeAfterBodyBytes = 4 * plat::UrlConnection::kDefaultReplyLimit;
      return endless;
    }
    return LoopbackResponse::text("not found", 404);
  }

  // Recomputes the signature: it sets oauth_signature aside, sorts the other pairs, and builds the
  // base string for the same path. It then signs with "cs&" plus the secret issued for the token
  // sent: "rs" for "rt", "as" for "at", empty for none.
  void check(const LoopbackRequest& r, const std::string& query) {
    OCURLRequestParameters pairs;
    std::string signature;
    for (auto& p : OCURLRequestParameter::parametersFromString(query)) {
      if (p.name() == "oauth_signature")
        signature = p.value().value_or("");
      else
        pairs.push_back(p);
    }
    std::sort(pairs.begin(), pairs.end());
    std::string tokenSecret;
    for (auto& p : pairs)
      if (p.name() == "oauth_token") tokenSecret = p.value() == "rt" ? "rs" : p.value() == "at" ? "as" : "";
    // Built from the path alone, so the query the pairs came from is not counted a second time in
    // the base string.
    OCOAuthURLRequest request(url(r.path()), pairs);
    std::string expected = OCOAuthSignatureParameter::HMAC_SHA1SignatureForText(
        OCOAuthSignatureParameter::signatureBaseStringUsingParameterString(
            OCURLRequestParameter::parameterStringForParameters(pairs), request),
        "cs&" + tokenSecret);
    // A mismatch is only recorded and the reply goes out as usual; each test checks
    // badSignatures() at its end.
    if (signature != expected) {
      std::lock_guard<std::mutex> lock(mutex_);
      bad_.push_back(r.target);
    }
  }

  mutable std::mutex mutex_;
  std::vector<std::string> bad_;
  vxtest::LoopbackHttpServer server_;
};

class Delegate : public OCOAuthAuthenticationMethodOAuthDelegate {
 public:
  // The callback URL travels with the request-token step and the verifier with the access-token
  // step, as requests 0 and 1 show below.
  std::optional<std::string> callbackURLForCompletedUserAuthorization() override { return "vexlo-test://done"; }
  std::optional<std::string> oauthVerifierForCompletedUserAuthorization() override { return "v123"; }
  void authenticationDidFailWithError(const plat::Error& e) override { failures.push_back(e); }
  std::vector<plat::Error> failures;
};

class OCOAuthAPITest : public vxtest::VexloTest {
 protected:
  // A fresh shared Application makes openedURLs() hold only what this test opens; the destructor
  // puts the previous one back.
  OCOAuthAPITest() { previousApp_ = plat::Application::setShared(std::make_shared<plat::Application>()); }
  ~OCOAuthAPITest() override { plat::Application::setShared(previousApp_); }

  // The configuration maps `host` to the OAuth method and its three token URLs on the fake
  // service. With autoStart off, nothing loads until authenticate() or a call. The consumer secret
  // "cs" is the one FakeService signs with.
  std::unique_ptr<OCOAuthAPI> makeAPI(const std::string& host = "127.0.0.1") {
    plat::Dictionary urls{{"OCOAuthRequestTokenURL", service.url("/oauth/request_token")},
                          {"OCOAuthUserAuthorizationURL", service.url("/oauth/authorize")},
                          {"OCOAuthAccessTokenURL", service.url("/oauth/access_token")}};
    plat::Dictionary file{{host, plat::Dictionary{{"OCOAuthAuthenticationPreferredMethods",
                                                   plat::Array{"OCOAuthAuthenticationMethodOAuth"}},
                                                  {"OCOAuthAuthenticationMethodOAuth", urls}}}};
    OCOAuthAPI::Options options;
    options.configurationFile = plat::Value(file);
    options.keychain = keychain;
    options.autoStart = false;
    auto api = std::make_unique<OCOAuthAPI>(
        OCOAuthCredentialConcreteStore::Credentials{{kOCOAuthCredentialConsumerKey, "ck"},
                                                    {kOCOAuthCredentialConsumerSecret, "cs"}},
        service.url("/"), service.url("/api/"), options);
    method(*api).setDelegate(delegate);
    return api;
  }
  // dynamic_cast to a reference throws std::bad_cast if another method was configured, so a wrong
  // type fails loudly.
  static OCOAuthAuthenticationMethodOAuth& method(OCOAuthAPI& api) {
    return dynamic_cast<OCOAuthAuthenticationMethodOAuth&>(api.authenticationMethod());
  }
  // "(none)" makes a missing item visible in a failed comparison.
  std::string keychainValue(const char* account) {
    auto item = keychain->find(plat::KeychainQuery{plat::KeychainClass::InternetPassword,
                                                   {{plat::keychain::kAccount, account}}});
    return item ? item->data.str() : "(none)";
  }

  FakeService service;
  // Under the per-test environment root, so keychain items do not carry over between tests.
  std::shared_ptr<plat::SecretStore> secrets = std::make_shared<plat::SecretStore>(env.root() + "/own-secrets");
  std::shared_ptr<plat::Keychain> keychain = std::make_shared<plat::Keychain>(*secrets);
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  std::shared_ptr<plat::Application> previousApp_;
};

TEST_F(OCOAuthAPITest, ThreeLeggedSignInAndRefresh) {
  auto api = makeAPI();
  auto& app = plat::Application::shared();
  // The first authenticate() fetches the request token and opens the authorize page. The second,
  // after the user returns, exchanges it for the access token.
  api->authenticate();
  ASSERT_TRUE(loop().runUntil([&] { return !app.openedURLs().empty(); }));
  // 1.0a (the reply confirmed the callback): the page gets the token alone.
  EXPECT_EQ(app.openedURLs()[0], service.url("/oauth/authorize") + "?oauth_token=rt");
  EXPECT_TRUE(method(*api).oauth10aModeActive());
  EXPECT_EQ(api->credentials()->requestToken(), "rt");
  EXPECT_EQ(keychainValue(kOCOAuthCredentialRequestTokenSecret), "rs");
  EXPECT_FALSE(api->isAuthenticated());

  // The user comes back: the access token step.
  api->authenticate();
  ASSERT_TRUE(loop().runUntil([&] { return api->isAuthenticated(); }));
  EXPECT_EQ(api->credentials()->accessToken(), "at");
  // The request token is dropped once the access token arrives.
  EXPECT_FALSE(api->credentials()->requestToken());
  EXPECT_EQ(keychainValue(kOCOAuthCredentialAccessToken), "at");
  EXPECT_EQ(keychainValue(kOCOAuthCredentialSessionHandle), "sh");
  auto requests = service.requests();
  // Only two requests: the request-token step and the access-token step.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].target.find("oauth_callback=vexlo-test%3A%2F%2Fdone"), std::string::npos);
  EXPECT_NE(requests[1].target.find("oauth_verifier=v123"), std::string::npos);
  EXPECT_TRUE(plat::UserDefaults::standard().objectForKey(kOCOAuthAutomaticTokenRefreshLastExpiryDate).isNumber());

  // The token expires in an hour: the refresh timer sends the session handle.
  loop().advance(3600);
  ASSERT_TRUE(loop().runUntil([&] { return api->credentials()->accessToken() == "at2"; }));
  EXPECT_NE(service.requests().back().target.find("oauth_session_handle=sh"), std::string::npos);
  // Every request, the refresh included, matched the signature the service recomputed.
  EXPECT_EQ(service.badSignatures(), std::vector<std::string>{});
  EXPECT_TRUE(delegate->failures.empty());
}

// performMethod hands over text decoded by the reply's charset, while dataForMethod returns the
// raw bytes.
TEST_F(OCOAuthAPITest, CallsDeliverDecodedTextAndSynchronousBytes) {
  auto api = makeAPI();
  std::string got, gotURL;
  api->performMethod(std::string("echo"), [&](const std::string& url, const std::string& text) {
    gotURL = url;
    got = text;
  });
  ASSERT_TRUE(loop().runUntil([&] { return !got.empty(); }));
  EXPECT_EQ(got, "caf\xC3\xA9");
  EXPECT_EQ(gotURL, service.url("/api/echo"));
  // This call returns once the load ends; its n=1 pair goes into the query and is signed along
  // with the rest.
  auto bytes = api->dataForMethod("echo", {{"n", 1}});
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "caf\xE9");
  EXPECT_NE(service.requests().back().target.find("n=1"), std::string::npos);
  EXPECT_EQ(service.badSignatures(), std::vector<std::string>{});
  // A call with neither a method nor a request throws rather than loading.
  EXPECT_THROW(api->performMethod(std::nullopt, "http://127.0.0.1", {}, nullptr), plat::Exception);
  EXPECT_THROW(api->performURLRequest(std::nullopt, nullptr), plat::Exception);
}

TEST_F(OCOAuthAPITest, RejectedTokenIsDroppedAndAnnounced) {
  auto api = makeAPI();
  // A request token is set by hand so that the rejection has something to drop.
  api->credentials()->setRequestToken("rt");
  api->credentials()->setRequestTokenSecret("rs");
  std::vector<std::string> seen;
  auto& center = plat::NotificationCenter::defaultCenter();
  // The empty name observes every notification from this credentials object; the handle removes
  // the observer at the end of the scope.
  plat::ObserverHandle any(center, center.addObserver("", api->credentials().get(), [&](const plat::Notification& n) {
    seen.push_back(n.name);
  }));
  bool done = false;
  // The reply names a rejected token while only a request token is held. So the request-token
  // notification comes first, then the general error, and both values are cleared; the completion
  // still runs.
  api->performMethod(std::string("problem"), [&](const std::string&, const std::string&) { done = true; });
  ASSERT_TRUE(loop().runUntil([&] { return done; }));
  EXPECT_EQ(seen, (std::vector<std::string>{OCOAuthNotificationRequestTokenRejected,
                                            OCOAuthNotificationErrorHasOccurred}));
  EXPECT_FALSE(api->credentials()->requestToken());
  EXPECT_FALSE(api->credentials()->requestTokenSecret());
}

TEST_F(OCOAuthAPITest, FailedLoadsReachTheDelegateAndTheCaller) {
  // Nothing listens on this port, so every load here fails to connect.
  vxtest::RefusedPort dead;
  const std::string deadURL = dead.url("/");
  plat::Dictionary urls{{"OCOAuthRequestTokenURL", deadURL + "rt"},
                        {"OCOAuthUserAuthorizationURL", deadURL + "a"},
                        {"OCOAuthAccessTokenURL", deadURL + "at"}};
  OCOAuthAPI::Options options;
  options.configurationFile = plat::Value(plat::Dictionary{{"127.0.0.1", plat::Dictionary{{"OCOAuthAuthenticationMethodOAuth", urls}}}});
  options.keychain = keychain;
  options.autoStart = false;
  OCOAuthAPI api({{kOCOAuthCredentialConsumerKey, "ck"}, {kOCOAuthCredentialConsumerSecret, "cs"}}, deadURL,
                 options);
  method(api).setDelegate(delegate);
  api.authenticate();
  // The request-token step fails, and the error reaches the delegate as cannot-connect.
  ASSERT_TRUE(loop().runUntil([&] { return !delegate->failures.empty(); }));
  EXPECT_EQ(delegate->failures[0].code(), plat::UrlErrorCannotConnectToHost);

  std::optional<plat::Error> failed;
  // No success callback; the failure callback receives the connection error.
  api.performMethod(std::string("x"), nullptr, [&](OCOAuthAPIRequestLoader&, const plat::Error& e) { failed = e; });
  ASSERT_TRUE(loop().runUntil([&] { return failed.has_value(); }));
  // The synchronous form reports the same failure as an empty result.
  EXPECT_FALSE(api.dataForMethod("x"));

  // A domain the sign-in URL does not match leaves the method without URLs.
  auto other = makeAPI("example.com");
  EXPECT_TRUE(method(*other).oauthRequestTokenURL().empty());
}

// A synchronous call answered 401 with a challenge: the challenge is
// declined (not answered from the stored credentials, not cancelled), so the
// refusal itself loads and is read for its problem.
TEST_F(OCOAuthAPITest, ASynchronousCallDeclinesAChallengeAndReadsTheRefusal) {
  // A stored default credential for the same realm ("api") as the challenge, so the loader could
  // answer the challenge from storage.
  const plat::ProtectionSpace space{"127.0.0.1", service.port(), "http", "api", false};
  plat::CredentialStorage::shared().setDefaultCredential(space, {"someone", "secret", ""});
  auto api = makeAPI();
  api->credentials()->setAccessToken("at");
  api->credentials()->setAccessTokenSecret("as");
  std::vector<std::string> seen;
  auto& center = plat::NotificationCenter::defaultCenter();
  plat::ObserverHandle any(center, center.addObserver("", api->credentials().get(), [&](const plat::Notification& n) {
    seen.push_back(n.name);
  }));
  auto bytes = api->dataForMethod("problem");
  // Removed before the assertions so that a failed assertion cannot leave it in shared storage.
  plat::CredentialStorage::shared().remove(space);
  ASSERT_TRUE(bytes) << bytes.error().description();
  EXPECT_EQ(*bytes, "oauth_problem=token_rejected");
  EXPECT_EQ(seen, (std::vector<std::string>{OCOAuthNotificationAccessTokenRejected,
                                            OCOAuthNotificationErrorHasOccurred}));
  auto sent = service.requests();
  ASSERT_EQ(sent.size(), 1u);
  // One request with no Authorization header: the challenge was not answered with the stored
  // credential.
  EXPECT_FALSE(sent[0].hasHeader("Authorization"));
}

// A reply that never ends fails the call, asynchronous or not, at the limit
// of a body kept in memory, and the loader holds none of it.
TEST_F(OCOAuthAPITest, AnEndlessReplyFailsAtTheMemoryLimit) {
  auto api = makeAPI();
  std::optional<plat::Error> failed;
  std::shared_ptr<OCOAuthAPIRequestLoader> failedLoader;
  bool called = false;
  api->performMethod(
      std::string("endless"), [&](const std::string&, const std::string&) { called = true; },
      [&](OCOAuthAPIRequestLoader& loader, const plat::Error& e) {
        failed = e;
        failedLoader = loader.shared_from_this();
      });
  // The 20 passed to runUntil bounds the wait, so a client without a limit fails the test instead
  // of hanging.
  ASSERT_TRUE(loop().runUntil([&] { return failed.has_value() || called; }, 20)) << "the load never ended";
  ASSERT_TRUE(failed) << "the load finished with the whole reply";
  EXPECT_FALSE(called);
  EXPECT_EQ(failed->domain(), plat::kUrlErrorDomain);
  EXPECT_EQ(failed->code(), plat::UrlErrorDataLengthExceedsMaximum);
  // After the failure the loader holds none of the partial body.
  EXPECT_TRUE(failedLoader->data().empty());

  auto bytes = api->dataForMethod("endless");
  // bytes->size() is evaluated only when the assertion fails, that is, when bytes holds a value.
  ASSERT_FALSE(bytes) << "the load kept " << bytes->size() << " bytes";
  EXPECT_EQ(bytes.error().code(), plat::UrlErrorDataLengthExceedsMaximum);
}

}  // namespace
