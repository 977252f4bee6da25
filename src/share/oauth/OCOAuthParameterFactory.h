#pragma once
// What a signer asks of a store to sign a request: the protocol pairs, the
// signing key and the method.

#include <optional>
#include <string>

#include "share/oauth/OCURLRequestParameter.h"

namespace share::oauth {

class OCOAuthParameterFactory {
 public:
  virtual ~OCOAuthParameterFactory() = default;
  virtual OCURLRequestParameters oauthParameters() const = 0;
  virtual OCURLRequestParameter oauthConsumerKeyParameter() const = 0;
  virtual std::optional<OCURLRequestParameter> oauthTokenParameter() const = 0;
  virtual OCURLRequestParameter oauthSignatureMethodParameter() const = 0;
  virtual OCURLRequestParameter oauthTimestampParameter() const = 0;
  virtual OCURLRequestParameter oauthNonceParameter() const = 0;
  virtual OCURLRequestParameter oauthVersionParameter() const = 0;
  virtual std::string signatureMethod() const = 0;
  virtual void setSignatureMethod(const std::string& method) = 0;
  virtual std::string signingKey() const = 0;
  virtual std::string timestamp() const = 0;
};

}  // namespace share::oauth
