#pragma once
// The Flickr client's context: the application's API key and shared secret,
// the user's tokens, the service endpoints, and the two ways of signing a
// call: the legacy MD5 "api_sig" and OAuth 1.0 with HMAC-SHA1 carried in the
// query or the form body. The endpoints default to the hosts in the settings
// "FlickrApiHost", "FlickrStaticPhotoHost", "FlickrWebHost" and
// "FlickrServiceHost" (scheme and host each, https unless a test points
// them at a loopback server). Main thread; signing itself is pure.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Value.h"
#include "platform/net/Url.h"

namespace share::flickr {

// Call arguments in the order they were set; a name appears once.
using FKArguments = std::vector<std::pair<std::string, std::string>>;
// Sets `name` in place when present, else appends it.
void FKSetArgument(FKArguments& arguments, const std::string& name, const std::string& value);
const std::string* FKFindArgument(const FKArguments& arguments, const std::string& name);

class FKFlickrAPIContext {
 public:
  FKFlickrAPIContext(std::string key, std::string sharedSecret);

  const std::string& key() const { return key_; }
  const std::string& sharedSecret() const { return sharedSecret_; }
  const std::string& authToken() const { return authToken_; }
  void setAuthToken(const std::string& token) { authToken_ = token; }
  const std::string& RESTAPIEndpoint() const { return RESTAPIEndpoint_; }
  void setRESTAPIEndpoint(const std::string& endpoint) { RESTAPIEndpoint_ = endpoint; }
  const std::string& photoSource() const { return photoSource_; }
  // Ignores a value that is not an http or https address.
  void setPhotoSource(const std::string& source);
  const std::string& photoWebPageSource() const { return photoWebPageSource_; }
  void setPhotoWebPageSource(const std::string& source);
  const std::string& authEndpoint() const { return authEndpoint_; }
  void setAuthEndpoint(const std::string& endpoint) { authEndpoint_ = endpoint; }
  const std::string& uploadEndpoint() const { return uploadEndpoint_; }
  void setUploadEndpoint(const std::string& endpoint) { uploadEndpoint_ = endpoint; }
  const std::string& OAuthToken() const { return OAuthToken_; }
  void setOAuthToken(const std::string& token) { OAuthToken_ = token; }
  const std::string& OAuthTokenSecret() const { return OAuthTokenSecret_; }
  void setOAuthTokenSecret(const std::string& secret) { OAuthTokenSecret_ = secret; }

  // The fixed OAuth endpoints on the web host.
  std::string OAuthRequestTokenEndpoint() const;
  std::string OAuthAccessTokenEndpoint() const;

  // Legacy signing: the pairs in name order, values escaped when asked,
  // then ["api_sig", MD5 of secret + names and values].
  FKArguments signedArgumentComponentsFromArguments(const FKArguments& arguments, bool useURIEscape) const;
  std::string signedQueryFromArguments(const FKArguments& arguments) const;

  // The arguments with the OAuth fields and "oauth_signature" added.
  FKArguments signedOAuthHTTPQueryArguments(const FKArguments& arguments, const std::string& baseURL,
                                            const std::string& method) const;
  // The base URL with the signed arguments as its query (their own order).
  std::optional<plat::Url> oauthURLFromBaseURL(const std::string& baseURL, const std::string& method,
                                               const FKArguments& arguments) const;
  std::optional<plat::Url> userAuthorizationURLWithRequestToken(const std::string& requestToken,
                                                                const std::string& permission) const;
  std::optional<plat::Url> loginURLFromFrobDictionary(const plat::Dictionary& frob, const std::string& permission) const;
  std::string photoSourceURLFromDictionary(const plat::Dictionary& photo, const std::string& size = {}) const;
  std::string photoWebPageURLFromDictionary(const plat::Dictionary& photo) const;

  // The text OAuth signs: method, escaped URL and escaped sorted parameters.
  static std::string OAuthSignatureBaseString(const std::string& method, const std::string& baseURL,
                                              const FKArguments& arguments);

  // Where nonces and timestamps come from (a fresh UUID, the wall clock).
  void setNonceSource(std::function<std::string()> source) { nonceSource_ = std::move(source); }
  void setClock(std::shared_ptr<plat::Clock> clock) { clock_ = std::move(clock); }

 private:
  std::string key_, sharedSecret_, authToken_;
  std::string RESTAPIEndpoint_, photoSource_, photoWebPageSource_, authEndpoint_, uploadEndpoint_;
  std::string webHost_;
  std::string OAuthToken_, OAuthTokenSecret_;
  std::function<std::string()> nonceSource_;
  std::shared_ptr<plat::Clock> clock_;
};

}  // namespace share::flickr
