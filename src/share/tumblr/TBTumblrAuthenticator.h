#pragma once
// The Tumblr sign-in: holds the application's consumer key and secret and
// obtains the user's access token, by the three-legged browser flow that
// returns through the application's URL scheme ("<scheme>://tumblr-authorize")
// or by xAuth (user name and password).
//
// The service's pages are on the setting "TumblrWebServer" (scheme and
// host). Requests run on the authenticator's own operation queue; every
// callback and every change of the flow's state happens on the main loop.
// Only the request token the flow asked for is accepted back.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Value.h"

namespace httpop {
class HTHTTPOperation;
class HTHTTPOperationQueue;
}  // namespace httpop

namespace tumblr {

inline constexpr const char* kTBAuthenticationFailedDomain = "Authentication request failed";
inline constexpr const char* kTBPermissionDeniedDomain = "Permission denied by user";

// Token and secret on success (both empty on failure), or the error.
using TBAuthenticationCallback =
    std::function<void(const std::string& token, const std::string& tokenSecret, const std::optional<plat::Error>& error)>;

class TBTumblrAuthenticator {
 public:
  static TBTumblrAuthenticator& sharedInstance();
  TBTumblrAuthenticator();
  ~TBTumblrAuthenticator();
  TBTumblrAuthenticator(const TBTumblrAuthenticator&) = delete;
  TBTumblrAuthenticator& operator=(const TBTumblrAuthenticator&) = delete;

  std::string OAuthConsumerKey() const;
  void setOAuthConsumerKey(const std::string& key);
  std::string OAuthConsumerSecret() const;
  void setOAuthConsumerSecret(const std::string& secret);
  // The request token during the browser flow; the access token after xAuth.
  std::string OAuthToken() const;
  std::string OAuthTokenSecret() const;

  // Asks for a request token and opens the authorisation page in the browser.
  void authenticate(const std::string& urlScheme, TBAuthenticationCallback callback);
  // Finishes the browser flow with its callback URL; false when the URL is
  // not that flow's callback (another host, another request token, or the
  // user refused).
  bool handleOpenURL(const std::string& url);
  void xAuth(const std::string& userName, const std::string& password, TBAuthenticationCallback callback);
  // Sets "User-Agent" and the signed "Authorization" header.
  void signRequest(httpop::HTHTTPOperation& op, const plat::Dictionary& postParameters);

  // The service's sign-in addresses.
  static std::string requestTokenURL(const std::string& urlScheme);
  static std::string authorizeURL(const std::string& requestToken);
  static std::string accessTokenURL();

 private:
  void send(const std::shared_ptr<httpop::HTHTTPOperation>& op,
            std::function<void(httpop::HTHTTPOperation&)> finished, std::function<void(const plat::Error&)> failed);
  std::shared_ptr<httpop::HTHTTPOperation> accessTokenPost(const plat::Dictionary& parameters);
  void clearFlow();

  std::shared_ptr<httpop::HTHTTPOperationQueue> queue_;
  mutable std::mutex mutex_;
  std::string consumerKey_, consumerSecret_;
  std::string token_, tokenSecret_;
  std::string requestToken_;  // the one the browser flow asked for
  TBAuthenticationCallback authCallback_;
};

}  // namespace tumblr
