#pragma once
// The "oauth_signature" pair of a request: PLAINTEXT (the signing key
// itself) or HMAC-SHA1 over the signature base string. Any thread.

#include <string>

#include "share/oauth/OCURLRequestParameter.h"

namespace share::oauth {

class OCOAuthURLRequest;

inline constexpr const char* kOCOAuthSignatureMethodPlaintext = "PLAINTEXT";
inline constexpr const char* kOCOAuthSignatureMethodHMACSHA1 = "HMAC-SHA1";

class OCOAuthSignatureParameter : public OCURLRequestParameter {
 public:
  // Signs `text` (the parameter string) with `secret` (the signing key) for
  // `request` by `method`. An unknown method throws plat::Exception
  // "Unsupported Signature Method".
  OCOAuthSignatureParameter(const std::string& text, const std::string& secret, const OCOAuthURLRequest& request,
                            const std::string& method);
  static OCOAuthSignatureParameter usingHMAC_SHA1(const std::string& text, const std::string& secret,
                                                  const OCOAuthURLRequest& request);

  // Method "&" encoded normalised URL "&" encoded parameter string.
  static std::string signatureBaseStringUsingParameterString(const std::string& parameterString,
                                                             const OCOAuthURLRequest& request);
  // Base64 of HMAC-SHA1 keyed with `secret` over `text`: 28 characters.
  static std::string HMAC_SHA1SignatureForText(const std::string& text, const std::string& secret);

  // The signature is, or is made from, the account's secrets: only its
  // length is shown.
  std::string description() const override;
};

}  // namespace share::oauth
