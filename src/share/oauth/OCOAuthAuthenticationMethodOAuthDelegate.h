#pragma once
// What the OAuth sign-in flow asks of its delegate; every answer is optional
// (the defaults: no callback URL, open the authorisation page, no verifier).

#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace share::oauth {

class OCOAuthAuthenticationMethodOAuthDelegate {
 public:
  virtual ~OCOAuthAuthenticationMethodOAuthDelegate() = default;
  // Where the service sends the user after the authorisation page.
  virtual std::optional<std::string> callbackURLForCompletedUserAuthorization() { return std::nullopt; }
  // False keeps the authorisation page from being opened.
  virtual bool automaticallyRequestAuthenticationFromURL(const std::string& url,
                                                         const std::optional<std::string>& callbackURL) {
    (void)url, (void)callbackURL;
    return true;
  }
  virtual std::optional<std::string> oauthVerifierForCompletedUserAuthorization() { return std::nullopt; }
  virtual void authenticationDidFailWithError(const plat::Error& error) { (void)error; }
};

}  // namespace share::oauth
