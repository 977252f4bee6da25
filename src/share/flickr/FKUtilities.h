#pragma once
// The Flickr client's small toolkit: digests, percent-escaping, UUID text,
// the HMAC-SHA1 signature as Base64, the reader of "name=value&..." replies
// and the reader of the OAuth callback URL. Pure functions, any thread; each
// is a thin layer over the platform's digest, escaping, query and UUID code.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace share::flickr {

// The extra characters the OAuth signer escapes in values, the base URL and
// the joined parameter text: with them only letters, digits, "-", "." and
// "_" stay as they are (so "~" becomes %7E).
inline constexpr std::string_view kFKOAuthEscapedCharacters = "`~!@#$^&*()=+[]\\{}|;':\",/<>?";

using FKQueryParameters = std::map<std::string, std::string>;

// MD5 of the text's UTF-8 bytes up to the first zero byte: 32 lower-case hex digits.
std::string FKMD5HexDigest(std::string_view text);

// Percent-escapes the UTF-8 text: bytes never legal in a URL and every
// character of `extraEscaped` become "%XY".
std::string FKPercentEscapeWithChars(std::string_view text, std::string_view extraEscaped);
// The same with "&" as the only extra character ("=", "+", "/", "?", ":" and ";" stay).
std::string FKPercentEscape(std::string_view text);

// A new random UUID as 36 upper-case characters in groups 8-4-4-4-12.
std::string FKNewUUIDString();

// Base64 of HMAC-SHA1 of `message` under `key`: always 28 characters.
std::string FKSignHMACSHA1Base64(const std::string& key, const std::string& message);

// The 20-byte SHA-1 digest of `bytes`.
std::string FKSHA1Digest(const std::string& bytes);

// "a=1&b=2" as a map, nothing decoded; a later name replaces an earlier one.
// Nothing for empty text or when a piece lacks "=" or holds a second one.
std::optional<FKQueryParameters> FKParseQueryParameters(std::string_view text);

// Reads "oauth_token" and "oauth_verifier" from `receivedUrl`, which must be
// `expectedCallbackUrl` followed by "?" and a query holding both (values
// returned as sent, other names ignored). False leaves both places untouched.
// Both places are required: a null one stops the program.
bool FKExtractOAuthCallback(std::string_view receivedUrl, std::string_view expectedCallbackUrl,
                            std::string* outRequestToken, std::string* outVerifier);

}  // namespace share::flickr
