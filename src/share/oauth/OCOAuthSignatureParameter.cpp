/*
 * Builds the "oauth_signature" pair for one OCOAuthURLRequest, choosing the value by signature
 * method. HMAC-SHA1 signs a base string made from the request's HTTP method, its normalised URL
 * and the caller's parameter string. PLAINTEXT stores the signing key unchanged. The request must
 * already carry its final URL and method, since both go into the base string.
 */
#include "share/oauth/OCOAuthSignatureParameter.h"

#include <cstdint>

#include "platform/core/Digest.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "share/oauth/DRLog.h"
#include "share/oauth/OCBase64.h"
#include "share/oauth/OCOAuthEncoding.h"
#include "share/oauth/OCOAuthURLAdditions.h"
#include "share/oauth/OCOAuthURLRequest.h"

namespace share::oauth {

OCOAuthSignatureParameter::OCOAuthSignatureParameter(const std::string& text, const std::string& secret,
                                                     const OCOAuthURLRequest& request, const std::string& method) {
  setName("oauth_signature");
  if (method == kOCOAuthSignatureMethodHMACSHA1) {
    // The base string is built first and then keyed with `secret`. The parameter string must
    // already be in signing order, because nothing here sorts it.
    setValue(HMAC_SHA1SignatureForText(signatureBaseStringUsingParameterString(text, request), secret));
  } else if (method == kOCOAuthSignatureMethodPlaintext) {
    setValue(secret);
  } else {
    throw plat::Exception(
        "Unsupported Signature Method",
        plat::format("The signature method \"%@\" is not currently support by OCOAuthConnection", method));
  }
}

OCOAuthSignatureParameter OCOAuthSignatureParameter::usingHMAC_SHA1(const std::string& text,
                                                                    const std::string& secret,
                                                                    const OCOAuthURLRequest& request) {
  return OCOAuthSignatureParameter(text, secret, request, kOCOAuthSignatureMethodHMACSHA1);
}

std::string OCOAuthSignatureParameter::signatureBaseStringUsingParameterString(const std::string& parameterString,
                                                                               const OCOAuthURLRequest& request) {
  // The parameter string already holds escaped pairs, so escaping it again turns its own "=" and
  // "&" into escapes. That leaves the two bare "&" as the only separators of the three parts.
  return request.HTTPMethod() + "&" + stringByAddingURIPercentEscapes(absoluteNormalizedString(request.url())) +
         "&" + stringByAddingURIPercentEscapes(parameterString);
}

std::string OCOAuthSignatureParameter::HMAC_SHA1SignatureForText(const std::string& text, const std::string& secret) {
  const std::string digest = plat::hmacSha1(secret, text);
  // A SHA-1 digest is 20 bytes, which Base64 turns into 28 characters, so 32 bytes are enough.
  // `length` goes in as the room available and comes back as the number of characters written. A
  // failed encode yields an empty signature.
  char buffer[32];
  std::size_t length = sizeof buffer;
  if (!OCBase64EncodeBytes(reinterpret_cast<const std::uint8_t*>(digest.data()), digest.size(), buffer, &length))
    return "";
  return std::string(buffer, length);
}

std::string OCOAuthSignatureParameter::description() const {
  // An absent value is described as the empty string.
  return describe("OCOAuthSignatureParameter", DRSecretDescription(name(), value().value_or("")));
}

}  // namespace share::oauth
