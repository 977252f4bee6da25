#pragma once
// A request before signing: address without query, method and pairs (OAuth
// pairs included). Signing sorts the pairs in place and builds the HTTP
// request: the pairs and the signature travel in the query (GET) or in a
// form body (POST). Built, signed once and dropped, on one thread.

#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "platform/net/UrlRequest.h"
#include "share/oauth/OCURLRequestParameter.h"

namespace share::oauth {

class OCOAuthURLRequest {
 public:
  OCOAuthURLRequest(std::string url, OCURLRequestParameters parameters = {});
  // From a ready request: its URL less the query, the query as pairs, its
  // method. The body is not read.
  explicit OCOAuthURLRequest(const plat::UrlRequest& request);

  const std::string& url() const { return url_; }
  void setURL(std::string url) { url_ = std::move(url); }
  const std::string& HTTPMethod() const { return method_; }
  void setHTTPMethod(std::string method) { method_ = std::move(method); }
  const OCURLRequestParameters& parameters() const { return parameters_; }
  void addParameters(const OCURLRequestParameters& parameters);

  // Sorts, signs with `secret` by `method` and builds the request; keeps it
  // as urlRequest(). Throws plat::Exception "UnhandledHTTPMethodException"
  // for a method other than GET or POST and "Unsupported Signature Method"
  // for an unknown signature method; an address that is no URL is an error.
  plat::Result<plat::UrlRequest> urlRequestSignedWithSecret(const std::string& secret, const std::string& method);
  const std::optional<plat::UrlRequest>& urlRequest() const { return urlRequest_; }

 private:
  std::string url_;
  std::string method_ = "GET";
  OCURLRequestParameters parameters_;
  std::optional<plat::UrlRequest> urlRequest_;
};

}  // namespace share::oauth
