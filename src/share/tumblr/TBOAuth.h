#pragma once
// The OAuth 1.0a HMAC-SHA1 "Authorization" header of one Tumblr request.
// Keeps no state between requests; any thread.

#include <string>

#include "platform/core/Value.h"

namespace tumblr {

// The signature base string: method, escaped base URL and the escaped pair
// text of the OAuth, query and post parameters (a later source replaces an
// earlier value of the same name).
std::string TBOAuthBaseString(const std::string& baseURL, const std::string& method,
                              const plat::Dictionary& oauthParameters, const plat::Dictionary& queryParameters,
                              const plat::Dictionary& postParameters);
// Base64 of the HMAC-SHA1 of the base string under "<consumer secret>&<token secret>".
std::string TBOAuthSignature(const std::string& baseString, const std::string& consumerSecret,
                             const std::string& tokenSecret);

class TBOAuth {
 public:
  // `timestamp` is seconds since 1970; an empty token leaves "oauth_token" out.
  TBOAuth(const std::string& url, const std::string& method, const plat::Dictionary& postParameters,
          const std::string& nonce, const std::string& consumerKey, const std::string& consumerSecret,
          const std::string& token, const std::string& tokenSecret, double timestamp);

  // The header for now on the main loop's wall clock.
  static std::string headerForURL(const std::string& url, const std::string& method,
                                  const plat::Dictionary& postParameters, const std::string& nonce,
                                  const std::string& consumerKey, const std::string& consumerSecret,
                                  const std::string& token, const std::string& tokenSecret);

  const std::string& baseString() const { return baseString_; }
  const std::string& headerString() const { return headerString_; }

 private:
  std::string baseString_;
  std::string headerString_;
};

}  // namespace tumblr
