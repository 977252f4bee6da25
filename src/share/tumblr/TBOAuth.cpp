/*
 * Builds the OAuth 1.0a signature and Authorization header. The constructor gathers the OAuth
 * fields, splits the query off the URL, makes the base string from all parameters, signs it and
 * joins the fields into the header text. headerForURL is a one-shot form that takes the time from
 * the main loop's clock.
 */
#include "share/tumblr/TBOAuth.h"

#include <cmath>

#include "net/Base64Codec.h"
#include "platform/core/Digest.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "share/tumblr/TBFunctions.h"

namespace tumblr {

std::string TBOAuthBaseString(const std::string& baseURL, const std::string& method,
                              const plat::Dictionary& oauthParameters, const plat::Dictionary& queryParameters,
                              const plat::Dictionary& postParameters) {
  // Post parameters win over query parameters, and both win over OAuth fields of the same name.
  plat::Dictionary all = oauthParameters;
  for (const auto& [k, v] : queryParameters) all[k] = v;
  for (const auto& [k, v] : postParameters) all[k] = v;
  // The method goes in unescaped, while the whole pair text is escaped once more, so its own "&"
  // and "=" are escaped too.
  return method + "&" + TBEscapeValue(plat::Value(baseURL)) + "&" + TBEscapeValue(plat::Value(TBBuildQuery(all)));
}

std::string TBOAuthSignature(const std::string& baseString, const std::string& consumerSecret,
                             const std::string& tokenSecret) {
  // With an empty token secret the key still ends in "&"; if Base64 encoding fails, the signature
  // is empty text.
  std::string digest = plat::hmacSha1(consumerSecret + "&" + tokenSecret, baseString);
  return net::Base64Codec::stringByEncodingBytes(digest.data(), digest.size()).value_or("");
}

TBOAuth::TBOAuth(const std::string& url, const std::string& method, const plat::Dictionary& postParameters,
                 const std::string& nonce, const std::string& consumerKey, const std::string& consumerSecret,
                 const std::string& token, const std::string& tokenSecret, double timestamp) {
  // The timestamp is rounded to whole seconds before it is formatted.
  plat::Dictionary oauth{
      {"oauth_timestamp", plat::format("%f", std::round(timestamp))},
      {"oauth_nonce", nonce},
      {"oauth_version", "1.0"},
      {"oauth_signature_method", "HMAC-SHA1"},
      {"oauth_consumer_key", consumerKey},
  };
  if (!token.empty()) oauth["oauth_token"] = token;
  // With no "?", substr(0, npos) keeps the whole URL as the base and no query is signed; otherwise
  // the query pairs are signed but left out of the base URL.
  size_t question = url.find('?');
  plat::Dictionary query = question == std::string::npos ? plat::Dictionary{} : TBParseQuery(url.substr(question + 1));
  std::string baseURL = url.substr(0, question);
  baseString_ = TBOAuthBaseString(baseURL, method, oauth, query, postParameters);
  // The signature is added only after the base string is made, so it is not part of what it signs;
  // it then goes into the header with the other fields.
  oauth["oauth_signature"] = TBOAuthSignature(baseString_, consumerSecret, tokenSecret);
  std::string pieces;
  // Each value is escaped and quoted, and the fields are joined by "," in the dictionary's own
  // iteration order.
  for (const auto& [name, value] : oauth) {
    if (!pieces.empty()) pieces += ",";
    pieces += name + "=\"" + TBEscapeValue(value) + "\"";
  }
  headerString_ = "OAuth " + pieces;
}

std::string TBOAuth::headerForURL(const std::string& url, const std::string& method,
                                  const plat::Dictionary& postParameters, const std::string& nonce,
                                  const std::string& consumerKey, const std::string& consumerSecret,
                                  const std::string& token, const std::string& tokenSecret) {
  return TBOAuth(url, method, postParameters, nonce, consumerKey, consumerSecret, token, tokenSecret,
                 plat::RunLoop::main().clock().wallNow())
      .headerString();
}

}  // namespace tumblr
