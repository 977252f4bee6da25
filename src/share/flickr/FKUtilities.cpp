/*
 * Wraps the platform's digest, escaping, UUID, Base64 and query code in the small functions the
 * Flickr client calls. Most are single calls. The query reader copies the strict parser's items
 * into a map. The callback reader checks the URL's prefix and pulls the two OAuth values out of
 * the query that follows.
 */
#include "share/flickr/FKUtilities.h"

#include "net/Base64Codec.h"
#include "platform/core/Assert.h"
#include "platform/core/Digest.h"
#include "platform/core/Uuid.h"
#include "platform/net/PercentEscape.h"
#include "platform/net/QueryText.h"

namespace share::flickr {

std::string FKMD5HexDigest(std::string_view text) {
  // The digest ends at the first zero byte, as a C string would.
  return plat::md5Hex(std::string(text.substr(0, text.find('\0'))));
}

std::string FKPercentEscapeWithChars(std::string_view text, std::string_view extraEscaped) {
  return plat::percentEscape(text, extraEscaped);
}

// Escaping only "&" beyond the platform default keeps a value from splitting a query into extra
// pairs.
std::string FKPercentEscape(std::string_view text) { return plat::percentEscape(text, "&"); }

std::string FKNewUUIDString() { return plat::Uuid::randomString(); }

std::string FKSignHMACSHA1Base64(const std::string& key, const std::string& message) {
  std::string digest = plat::hmacSha1(key, message);
  // A failed encoding gives an empty string rather than an error.
  return net::Base64Codec::stringByEncodingBytes(digest.data(), digest.size()).value_or("");
}

std::string FKSHA1Digest(const std::string& bytes) { return plat::sha1(bytes); }

std::optional<FKQueryParameters> FKParseQueryParameters(std::string_view text) {
  auto items = plat::parseQueryStrict(text);
  if (!items) return std::nullopt;
  FKQueryParameters result;
  // An item parsed without a value is stored as an empty string.
  for (auto& item : *items) result[item.name] = item.value.value_or("");
  return result;
}

// The received URL must start with the expected URL followed directly by "?", and the rest must be
// non-empty and parse strictly. For example, "cb?oauth_token=t&oauth_verifier=v" against "cb"
// yields t and v. Any earlier return leaves both outputs unchanged.
bool FKExtractOAuthCallback(std::string_view receivedUrl, std::string_view expectedCallbackUrl,
                            std::string* outRequestToken, std::string* outVerifier) {
  VX_ASSERT(outRequestToken, "FKExtractOAuthCallback: outRequestToken cannot be nil");
  VX_ASSERT(outVerifier, "FKExtractOAuthCallback: outVerifier cannot be nil");
  std::string prefix = std::string(expectedCallbackUrl) + "?";
  if (!receivedUrl.starts_with(prefix)) return false;
  std::string_view rest = receivedUrl.substr(prefix.size());
  if (rest.empty()) return false;
  auto parameters = FKParseQueryParameters(rest);
  if (!parameters) return false;
  auto token = parameters->find("oauth_token"), verifier = parameters->find("oauth_verifier");
  if (token == parameters->end() || verifier == parameters->end()) return false;
  *outRequestToken = token->second;
  *outVerifier = verifier->second;
  return true;
}

}  // namespace share::flickr
