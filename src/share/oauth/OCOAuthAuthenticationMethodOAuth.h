#pragma once
// The three-legged OAuth 1.0/1.0a sign-in: request token, the user's
// authorisation in the browser, access token, and the refresh of an access
// token that expires. Tokens received are kept in the store and mirrored
// into the keychain. Runs on the facade's run loop.

#include <memory>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/NotificationCenter.h"
#include "share/oauth/OCOAuthAuthenticationMethod.h"

namespace share::oauth {

class OCOAuthAPIRequestLoader;
class OCOAuthAuthenticationMethodOAuthDelegate;

class OCOAuthAuthenticationMethodOAuth : public OCOAuthAuthenticationMethod,
                                         public std::enable_shared_from_this<OCOAuthAuthenticationMethodOAuth> {
 public:
  // `configuration` nothing: no URLs, so no step loads anything.
  static std::shared_ptr<OCOAuthAuthenticationMethodOAuth> create(OCOAuthAPI& api,
                                                                  const std::optional<plat::Value>& configuration);

  void authenticate() override;
  void refreshAccessToken() override;

  void setDelegate(std::weak_ptr<OCOAuthAuthenticationMethodOAuthDelegate> d) { delegate_ = std::move(d); }
  const std::string& oauthRequestTokenURL() const { return requestTokenURL_; }
  const std::string& oauthAuthorizeTokenURL() const { return authorizeTokenURL_; }
  bool oauth10aModeActive() const { return oauth10a_; }

  void loaderDidFail(OCOAuthAPIRequestLoader& loader, const plat::Error& error);

 protected:
  std::weak_ptr<OCOAuthAuthenticationMethod> weakSelf() override { return weak_from_this(); }

 private:
  explicit OCOAuthAuthenticationMethodOAuth(OCOAuthAPI& api) : OCOAuthAuthenticationMethod(api) {}
  void observe();
  void fetchRequestToken();
  void fetchAccessToken();
  void requestTokenLoaded(OCOAuthAPIRequestLoader& loader);
  void requestTokenReceived(const plat::Notification& n);
  void accessTokenReceived(const plat::Notification& n);
  // GETs `url` with `parameters`; the reply goes to `then`, a failure to the delegate.
  void load(const std::string& url, const plat::Dictionary& parameters,
            void (OCOAuthAuthenticationMethodOAuth::*then)(OCOAuthAPIRequestLoader&));
  std::shared_ptr<OCOAuthAuthenticationMethodOAuthDelegate> delegate() const { return delegate_.lock(); }

  std::weak_ptr<OCOAuthAuthenticationMethodOAuthDelegate> delegate_;
  std::string requestTokenURL_, authorizeTokenURL_;
  bool oauth10a_ = false;
  plat::ObserverHandle requestTokenObserver_, accessTokenObserver_;
};

}  // namespace share::oauth
