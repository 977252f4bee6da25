/*
 * Runs the OAuth 1.0/1.0a token exchange. authenticate picks the step from the store: fetch a
 * request token, trade it for an access token, or refresh an expired one. Each step is a loader
 * that reads the reply into the store and posts notifications. The observers registered here save
 * the new tokens as credentials and record the expiry; of the internal actions, only the
 * request-token step's does anything, opening the user's authorization page. Every callback holds
 * a weak reference, so a destroyed method stops reacting.
 */
#include "share/oauth/OCOAuthAuthenticationMethodOAuth.h"

#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "share/oauth/OCOAuthAPI.h"
#include "share/oauth/OCOAuthAPIRequestLoader.h"
#include "share/oauth/OCOAuthAuthenticationMethodOAuthDelegate.h"
#include "share/oauth/OCOAuthNotifications.h"
#include "share/oauth/OCOAuthURLAdditions.h"

namespace share::oauth {
namespace {

// Seconds from 1970 to the reference date 2001-01-01 of stored dates.
constexpr double kReferenceDate = 978307200.0;

// A wall clock of 978310800 is 3600 here.
double nowSinceReferenceDate(plat::RunLoop& loop) { return loop.clock().wallNow() - kReferenceDate; }

std::string text(const plat::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it != d.end() && it->second.isString() ? it->second.asString() : std::string();
}

// A failed save is only logged; the token the loader already set in the store stays in use.
void keep(const plat::Result<void>& saved, const char* what) {
  if (!saved) plat::logf("OCOAuthAuthenticationMethodOAuth: %@ stays in memory only (%@)", what,
                         saved.error().localizedDescription());
}

}  // namespace

std::shared_ptr<OCOAuthAuthenticationMethodOAuth> OCOAuthAuthenticationMethodOAuth::create(
    OCOAuthAPI& api, const std::optional<plat::Value>& configuration) {
  std::shared_ptr<OCOAuthAuthenticationMethodOAuth> method(new OCOAuthAuthenticationMethodOAuth(api));
  if (configuration) {
    VX_ASSERT(configuration->isDictionary() && configuration->asDictionary().size() > 2,
              "Incorrect number of oauth authorization methods");
    const auto& c = configuration->asDictionary();
    // A URL that is missing or not text stays empty, and load then skips that step silently.
    method->requestTokenURL_ = text(c, "OCOAuthRequestTokenURL");
    method->authorizeTokenURL_ = text(c, "OCOAuthUserAuthorizationURL");
    method->accessTokenURL_ = text(c, "OCOAuthAccessTokenURL");
  }
  // Registration uses weak_from_this, which only works once the shared_ptr above owns the method.
  method->observe();
  return method;
}

void OCOAuthAuthenticationMethodOAuth::observe() {
  auto& center = plat::NotificationCenter::defaultCenter();
  std::weak_ptr<OCOAuthAuthenticationMethodOAuth> self = weak_from_this();
  // Only this account's loads: the store is the sender.
  const void* store = api_.credentials().get();
  requestTokenObserver_ = plat::ObserverHandle(
      center, center.addObserver(OCOAuthNotificationRequestTokenReceived, store, [self](const plat::Notification& n) {
        if (auto m = self.lock()) m->requestTokenReceived(n);
      }));
  accessTokenObserver_ = plat::ObserverHandle(
      center, center.addObserver(OCOAuthNotificationAccessTokenReceived, store, [self](const plat::Notification& n) {
        if (auto m = self.lock()) m->accessTokenReceived(n);
      }));
}

void OCOAuthAuthenticationMethodOAuth::authenticate() {
  auto& store = *api_.credentials();
  // With both tokens present, the last branch runs, since it tests only the access token.
  if (!store.requestToken() && !store.accessToken()) {
    fetchRequestToken();
  } else if (store.requestToken() && !store.accessToken()) {
    fetchAccessToken();
  } else if (store.accessToken()) {
    plat::Value expiry = plat::UserDefaults::standard().objectForKey(kOCOAuthAutomaticTokenRefreshLastExpiryDate);
    plat::RunLoop& loop = api_.loop() ? *api_.loop() : plat::RunLoop::main();
    // An access token is refreshed only when a stored expiry has passed; with no stored expiry
    // nothing is loaded.
    if (expiry.isNumber() && expiry.asDouble() < nowSinceReferenceDate(loop)) refreshAccessToken();
  }
}

void OCOAuthAuthenticationMethodOAuth::load(const std::string& url, const plat::Dictionary& parameters,
                                            void (OCOAuthAuthenticationMethodOAuth::*then)(OCOAuthAPIRequestLoader&)) {
  // An unconfigured URL ends the step with no load and no failure callback.
  if (url.empty()) return;
  auto loader = api_.makeLoader(url, parameters, "GET");
  std::weak_ptr<OCOAuthAuthenticationMethodOAuth> self = weak_from_this();
  // An internal action is always set, even an empty one, so the loader never calls its public
  // action; token replies reach this class through the notifications.
  if (then)
    loader->setInternalAction([self, then](OCOAuthAPIRequestLoader& l, const std::string&) {
      if (auto m = self.lock()) ((*m).*then)(l);
    });
  else
    loader->setInternalAction([](OCOAuthAPIRequestLoader&, const std::string&) {});
  loader->setFailureAction([self](OCOAuthAPIRequestLoader& l, const plat::Error& e) {
    if (auto m = self.lock()) m->loaderDidFail(l, e);
  });
  loader->loadSynchronously(false);
}

void OCOAuthAuthenticationMethodOAuth::fetchRequestToken() {
  auto d = delegate();
  auto callback = d ? d->callbackURLForCompletedUserAuthorization() : std::nullopt;
  // With no delegate or no callback URL, the out-of-band value "oob" is sent.
  load(requestTokenURL_, {{"oauth_callback", callback.value_or("oob")}},
       &OCOAuthAuthenticationMethodOAuth::requestTokenLoaded);
}

void OCOAuthAuthenticationMethodOAuth::requestTokenLoaded(OCOAuthAPIRequestLoader& loader) {
  const auto& reply = loader.oauthResponse().oauthParameters;
  auto store = api_.credentials();
  // The loader has already read the reply into the store, so the store is checked instead of the
  // reply.
  if (!store->requestToken()) return;  // the reply held no token
  auto page = reply.find("xoauth_request_auth_url");
  // An authorization page named by the server takes precedence over the configured authorization
  // URL.
  std::string address = page != reply.end() ? page->second : authorizeTokenURL_;
  auto d = delegate();
  auto callback = d ? d->callbackURLForCompletedUserAuthorization() : std::nullopt;
  OCParameterDictionary add{{"oauth_token", *store->requestToken()}};
  // requestTokenReceived ran during the same reply and set oauth10a_ when the server confirmed the
  // callback, so only other servers get the callback on the authorization URL.
  if (!oauth10a_ && callback) add["oauth_callback"] = *callback;
  address = urlByAddingParameterDictionary(address, add);
  // A delegate that returns false stops the URL from being opened.
  if (d && !d->automaticallyRequestAuthenticationFromURL(address, callback)) return;
  plat::Application::shared().openURL(address);
}

void OCOAuthAuthenticationMethodOAuth::requestTokenReceived(const plat::Notification& n) {
  // Set only, never cleared, so one confirming reply keeps the method in 1.0a mode.
  if (n.userInfo.count("oauth_callback_confirmed")) oauth10a_ = true;
  auto& store = *api_.credentials();
  keep(store.setCredential(text(n.userInfo, "oauth_token"), kOCOAuthCredentialRequestToken), "the request token");
  keep(store.setCredential(text(n.userInfo, "oauth_token_secret"), kOCOAuthCredentialRequestTokenSecret),
       "the request token secret");
}

void OCOAuthAuthenticationMethodOAuth::fetchAccessToken() {
  auto d = delegate();
  auto verifier = d ? d->oauthVerifierForCompletedUserAuthorization() : std::nullopt;
  plat::Dictionary parameters;
  if (verifier) parameters["oauth_verifier"] = *verifier;
  // No follow-up action: accessTokenReceived, triggered by the loader's notification, does the
  // saving.
  load(accessTokenURL_, parameters, nullptr);
}

void OCOAuthAuthenticationMethodOAuth::accessTokenReceived(const plat::Notification& n) {
  auto& store = *api_.credentials();
  keep(store.setCredential(text(n.userInfo, "oauth_token"), kOCOAuthCredentialAccessToken), "the access token");
  keep(store.setCredential(text(n.userInfo, "oauth_token_secret"), kOCOAuthCredentialAccessTokenSecret),
       "the access token secret");
  if (n.userInfo.count("oauth_session_handle"))
    keep(store.setCredential(text(n.userInfo, "oauth_session_handle"), kOCOAuthCredentialSessionHandle),
         "the session handle");
  api_.setAuthenticationState(OCOAuthAPI::Authenticated);
  auto& defaults = plat::UserDefaults::standard();
  if (n.userInfo.count("oauth_expires_in")) {
    const double seconds = n.userInfo.at("oauth_expires_in").asDouble();
    plat::RunLoop& loop = api_.loop() ? *api_.loop() : plat::RunLoop::main();
    // At 3600 now and a lifetime of 1800 seconds, 5400 is saved; authenticate refreshes once the
    // clock passes it.
    defaults.setDouble(nowSinceReferenceDate(loop) + seconds, kOCOAuthAutomaticTokenRefreshLastExpiryDate);
    // A zero or negative lifetime stores a time already past, so the next authenticate refreshes,
    // but no timer starts.
    if (seconds > 0) setTokenRefreshInterval(seconds);
  } else {
    // Without a lifetime, the old expiry is removed, so authenticate no longer refreshes.
    defaults.removeObjectForKey(kOCOAuthAutomaticTokenRefreshLastExpiryDate);
  }
}

void OCOAuthAuthenticationMethodOAuth::refreshAccessToken() {
  plat::Dictionary parameters;
  // With only an access token held, the loader treats the reply as a refresh and replaces that
  // token.
  if (auto handle = api_.credentials()->sessionHandle()) parameters["oauth_session_handle"] = *handle;
  load(accessTokenURL_, parameters, nullptr);
}

void OCOAuthAuthenticationMethodOAuth::loaderDidFail(OCOAuthAPIRequestLoader&, const plat::Error& error) {
  // Failures of every step go to the delegate when there is one; otherwise they are dropped.
  if (auto d = delegate()) d->authenticationDidFailWithError(error);
}

}  // namespace share::oauth
