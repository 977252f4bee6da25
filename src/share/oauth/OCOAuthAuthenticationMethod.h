#pragma once
// How an OAuth facade authenticates. `create` picks the class from the
// bundle's "oauthAutoConfig.plist" (the first domain entry the sign-in URL
// matches, and its first preferred class name) or from a configuration the
// caller gives; the OAuth 1.0/1.0a method is the default and, today, the
// only one. Runs on the facade's run loop.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace plat {
class Timer;
}

namespace share::oauth {

class OCOAuthAPI;

class OCOAuthAuthenticationMethod {
 public:
  // `configurationFile` nothing: the bundle's file. A domain entry is
  // {"OCOAuthAuthenticationPreferredMethods": [class names], <class name>:
  // {"OCOAuthRequestTokenURL", "OCOAuthUserAuthorizationURL",
  // "OCOAuthAccessTokenURL"}}.
  static std::shared_ptr<OCOAuthAuthenticationMethod> create(OCOAuthAPI& api, const std::string& url,
                                                             std::optional<plat::Value> configurationFile = {});
  virtual ~OCOAuthAuthenticationMethod();

  // Each method implements this; the base throws plat::Exception "Not Implemented".
  virtual void authenticate();
  // Starts a repeating refresh when none runs.
  void setTokenRefreshInterval(double seconds);
  virtual void refreshAccessToken() {}

  OCOAuthAPI& oauthAPI() const { return api_; }
  const std::string& oauthGetAccessTokenURL() const { return accessTokenURL_; }
  const std::shared_ptr<plat::Timer>& refreshTimer() const { return refreshTimer_; }

 protected:
  explicit OCOAuthAuthenticationMethod(OCOAuthAPI& api) : api_(api) {}
  virtual std::weak_ptr<OCOAuthAuthenticationMethod> weakSelf() = 0;

  OCOAuthAPI& api_;  // owns this method
  std::string accessTokenURL_;
  std::shared_ptr<plat::Timer> refreshTimer_;
};

}  // namespace share::oauth
