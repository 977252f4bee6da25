/*
 * Holds the API key, secret and tokens, builds the service endpoints from host settings, and signs
 * calls. Legacy signing sorts the arguments by name and hashes secret plus names and values with
 * MD5 into "api_sig". OAuth signing adds nonce, timestamp, version, method, consumer key and
 * token, builds the base string from method, URL and sorted escaped parameters, and appends an
 * HMAC-SHA1 "oauth_signature". The URL builders feed one of these two signers and join the result
 * into a query string.
 */
#include "share/flickr/FKFlickrAPIContext.h"

#include <algorithm>
#include <cmath>

#include "platform/store/Settings.h"
#include "share/flickr/FKUtilities.h"

namespace share::flickr {

namespace {

std::string hostSetting(const char* key) {
  std::string host = plat::Settings::shared().value(key);
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

bool isWebAddress(const std::string& text) { return text.starts_with("http://") || text.starts_with("https://"); }

std::string oauthEscape(std::string_view text) { return FKPercentEscapeWithChars(text, kFKOAuthEscapedCharacters); }

FKArguments sortedByName(FKArguments arguments) {
  // Orders by name alone, by byte value, so uppercase names sort before lowercase; stable, so
  // pairs sharing a name keep their order.
  std::stable_sort(arguments.begin(), arguments.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return arguments;
}

std::string stringField(const plat::Dictionary& d, const std::string& key) {
  auto found = d.find(key);
  // A missing key or a non-string value both give an empty string.
  return found != d.end() && found->second.isString() ? found->second.asString() : std::string();
}

}  // namespace

void FKSetArgument(FKArguments& arguments, const std::string& name, const std::string& value) {
  // Linear search; a match is replaced where it stands, so the set order is kept.
  for (auto& [n, v] : arguments) {
    if (n == name) {
      v = value;
      return;
    }
  }
  arguments.emplace_back(name, value);
}

const std::string* FKFindArgument(const FKArguments& arguments, const std::string& name) {
  for (auto& [n, v] : arguments)
    if (n == name) return &v;
  return nullptr;
}

FKFlickrAPIContext::FKFlickrAPIContext(std::string key, std::string sharedSecret)
    : key_(std::move(key)), sharedSecret_(std::move(sharedSecret)), clock_(plat::SystemClock::shared()) {
  std::string api = hostSetting("FlickrApiHost");
  webHost_ = hostSetting("FlickrWebHost");
  RESTAPIEndpoint_ = api + "/services/rest/";
  photoSource_ = hostSetting("FlickrStaticPhotoHost") + "/";
  photoWebPageSource_ = webHost_ + "/photos/";
  authEndpoint_ = hostSetting("FlickrServiceHost") + "/services/auth/";
  uploadEndpoint_ = api + "/services/upload/";
  // Nonces default to fresh UUIDs; `signedOAuthHTTPQueryArguments` keeps only their first 8
  // characters.
  nonceSource_ = [] { return FKNewUUIDString(); };
}

void FKFlickrAPIContext::setPhotoSource(const std::string& source) {
  if (isWebAddress(source)) photoSource_ = source;
}

void FKFlickrAPIContext::setPhotoWebPageSource(const std::string& source) {
  if (isWebAddress(source)) photoWebPageSource_ = source;
}

std::string FKFlickrAPIContext::OAuthRequestTokenEndpoint() const { return webHost_ + "/services/oauth/request_token"; }

std::string FKFlickrAPIContext::OAuthAccessTokenEndpoint() const { return webHost_ + "/services/oauth/access_token"; }

FKArguments FKFlickrAPIContext::signedArgumentComponentsFromArguments(const FKArguments& arguments,
                                                                     bool useURIEscape) const {
  FKArguments all = arguments;
  // Set only when non-empty, replacing any caller value of the same name.
  if (!key_.empty()) FKSetArgument(all, "api_key", key_);
  if (!authToken_.empty()) FKSetArgument(all, "auth_token", authToken_);
  std::string base = sharedSecret_;
  FKArguments components;
  // The signature base uses raw values, so escaping changes only the output. Example: secret "s",
  // key "k", arguments {b:"2", a:"1"} sort as a, api_key, b, giving base "sa1api_keykb2".
  for (auto& [name, value] : sortedByName(std::move(all))) {
    base += name;
    base += value;
    components.emplace_back(name, useURIEscape ? FKPercentEscape(value) : value);
  }
  // Appended last and never escaped; a hex digest needs no escaping.
  components.emplace_back("api_sig", FKMD5HexDigest(base));
  return components;
}

std::string FKFlickrAPIContext::signedQueryFromArguments(const FKArguments& arguments) const {
  std::string query;
  for (auto& [name, value] : signedArgumentComponentsFromArguments(arguments, true)) {
    if (!query.empty()) query += '&';
    // Names are joined as given; only values were escaped.
    query += name + "=" + value;
  }
  return query;
}

std::string FKFlickrAPIContext::OAuthSignatureBaseString(const std::string& method, const std::string& baseURL,
                                                         const FKArguments& arguments) {
  std::string parameters;
  for (auto& [name, value] : sortedByName(arguments)) {
    if (!parameters.empty()) parameters += '&';
    // Values are escaped here and the whole parameter string again below, so a "%" in a value
    // appears as "%2525" in the result.
    parameters += name + "=" + oauthEscape(value);
  }
  return method + "&" + oauthEscape(baseURL) + "&" + oauthEscape(parameters);
}

FKArguments FKFlickrAPIContext::signedOAuthHTTPQueryArguments(const FKArguments& arguments, const std::string& baseURL,
                                                              const std::string& method) const {
  FKArguments signed_ = arguments;
  // Set in place, so caller-supplied OAuth fields of these names are overwritten.
  FKSetArgument(signed_, "oauth_nonce", nonceSource_().substr(0, 8));
  // Whole seconds of wall-clock time, clamped at 0 so a clock before the epoch cannot wrap the
  // unsigned value.
  auto seconds = static_cast<unsigned long>(std::max(0.0, std::floor(clock_->wallNow())));
  FKSetArgument(signed_, "oauth_timestamp", std::to_string(seconds));
  FKSetArgument(signed_, "oauth_version", "1.0");
  FKSetArgument(signed_, "oauth_signature_method", "HMAC-SHA1");
  FKSetArgument(signed_, "oauth_consumer_key", key_);
  // A token passed in the arguments wins; the stored one is added only when the caller gave none
  // and it is non-empty.
  if (!FKFindArgument(signed_, "oauth_token") && !OAuthToken_.empty()) FKSetArgument(signed_, "oauth_token", OAuthToken_);
  // With no token secret the key is the shared secret followed by "&".
  std::string signingKey = sharedSecret_ + "&" + OAuthTokenSecret_;
  std::string base = OAuthSignatureBaseString(method, baseURL, signed_);
  // Added after the base string is built, so the signature never signs itself.
  FKSetArgument(signed_, "oauth_signature", FKSignHMACSHA1Base64(signingKey, base));
  return signed_;
}

std::optional<plat::Url> FKFlickrAPIContext::oauthURLFromBaseURL(const std::string& baseURL, const std::string& method,
                                                                 const FKArguments& arguments) const {
  std::string query;
  // The query keeps the arguments' own order: the caller's first, then the OAuth fields in the
  // order set above.
  for (auto& [name, value] : signedOAuthHTTPQueryArguments(arguments, baseURL, method)) {
    if (!query.empty()) query += '&';
    query += name + "=" + oauthEscape(value);
  }
  // Empty when the joined text does not parse as a URL.
  return plat::Url::parse(baseURL + "?" + query);
}

std::optional<plat::Url> FKFlickrAPIContext::userAuthorizationURLWithRequestToken(const std::string& requestToken,
                                                                                  const std::string& permission) const {
  // Token and permission are inserted as given, without escaping; an empty permission leaves out
  // "perms".
  std::string url = webHost_ + "/services/oauth/authorize?oauth_token=" + requestToken;
  if (!permission.empty()) url += "&perms=" + permission;
  return plat::Url::parse(url);
}

std::optional<plat::Url> FKFlickrAPIContext::loginURLFromFrobDictionary(const plat::Dictionary& frob,
                                                                        const std::string& permission) const {
  FKArguments arguments;
  auto found = frob.find("frob");
  if (found != frob.end()) {
    const plat::Value& element = found->second;
    // The frob may be a plain string or an element whose text sits under "_text"; an empty result
    // leaves "frob" out.
    std::string text = element.isDictionary() ? stringField(element.asDictionary(), "_text") : element.asString();
    if (!text.empty()) FKSetArgument(arguments, "frob", text);
  }
  // Always set, even when empty, so it is always signed.
  FKSetArgument(arguments, "perms", permission);
  return plat::Url::parse(authEndpoint_ + "?" + signedQueryFromArguments(arguments));
}

std::string FKFlickrAPIContext::photoSourceURLFromDictionary(const plat::Dictionary& photo,
                                                             const std::string& size) const {
  // The farm goes in front of the static host, whichever scheme it has.
  size_t hostStart = photoSource_.find("://");
  hostStart = hostStart == std::string::npos ? 0 : hostStart + 3;
  std::string url = photoSource_.substr(0, hostStart);
  std::string farm = stringField(photo, "farm");
  if (!farm.empty()) url += "farm" + farm + ".";
  url += photoSource_.substr(hostStart);
  url += stringField(photo, "server") + "/" + stringField(photo, "id") + "_" + stringField(photo, "secret");
  url += size.empty() ? ".jpg" : "_" + size + ".jpg";
  return url;
}

std::string FKFlickrAPIContext::photoWebPageURLFromDictionary(const plat::Dictionary& photo) const {
  return photoWebPageSource_ + stringField(photo, "owner") + "/" + stringField(photo, "id");
}

}  // namespace share::flickr
