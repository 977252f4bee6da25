/*
 * Holds the address, HTTP method and pairs of a request to be signed, and turns them into a
 * platform request. urlRequestSignedWithSecret sorts the pairs and gets the signature from
 * OCOAuthSignatureParameter over them and this request's URL and method. It then places the pairs
 * and the signature in the query or in a form body.
 */
#include "share/oauth/OCOAuthURLRequest.h"

#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/net/UrlConnection.h"
#include "share/oauth/OCOAuthSignatureParameter.h"
#include "share/oauth/OCOAuthURLAdditions.h"

namespace share::oauth {

OCOAuthURLRequest::OCOAuthURLRequest(std::string url, OCURLRequestParameters parameters)
    : url_(std::move(url)), parameters_(std::move(parameters)) {}

OCOAuthURLRequest::OCOAuthURLRequest(const plat::UrlRequest& request)
    : url_(urlByRemovingQuery(request.url.absoluteStringWithoutUserInfo())),
      method_(request.method),
      parameters_(OCURLRequestParameter::parametersFromString(request.url.query())) {}

void OCOAuthURLRequest::addParameters(const OCURLRequestParameters& parameters) {
  parameters_.insert(parameters_.end(), parameters.begin(), parameters.end());
}

plat::Result<plat::UrlRequest> OCOAuthURLRequest::urlRequestSignedWithSecret(const std::string& secret,
                                                                             const std::string& method) {
  // A stable sort by name then value keeps equal pairs in their order, and the sorted list stays
  // in parameters_.
  std::stable_sort(parameters_.begin(), parameters_.end());
  const std::string parameterString = OCURLRequestParameter::parameterStringForParameters(parameters_);
  // The signature is built before the HTTP method is checked, so an unknown signature method
  // throws even when the HTTP method is also unsupported.
  OCOAuthSignatureParameter signature(parameterString, secret, *this, method);
  const std::string query = parameterString + "&" + signature.URLEncodedParameterString();

  std::string address;
  // GET joins url_ and the query with "?", so url_ must hold no query of its own.
  if (method_ == "GET")
    address = plat::format("%@?%@", url_, query);
  else if (method_ == "POST")
    address = url_;
  else
    throw plat::Exception("UnhandledHTTPMethodException",
                          plat::format("The requested HTTP method, %@, is not supported", method_));
  auto parsed = plat::Url::parse(address);
  if (!parsed)
    return plat::Error::withDescription(plat::kUrlErrorDomain, plat::UrlErrorBadUrl,
                                        "OCOAuthURLRequest: the address is not a URL");
  plat::UrlRequest request(*parsed);
  request.method = method_;
  if (method_ == "POST") {
    request.body = query;
    // Content-Length is the byte count of the form text.
    request.headers.set("Content-Length", plat::format("%ld", static_cast<long>(query.size())));
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
  }
  // The request is kept only when the address parses; an error return leaves any earlier
  // urlRequest() as it was.
  urlRequest_ = request;
  return request;
}

}  // namespace share::oauth
