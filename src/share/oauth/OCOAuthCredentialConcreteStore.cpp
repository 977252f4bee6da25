/*
 * Keeps credentials in an in-memory map and can mirror them into the keychain, and builds the
 * OAuth 1.0 protocol pairs, signing key and timestamp from them. Every read comes from the map.
 * The keychain is written by setCredential, searched only by the mirror itself, and cleared when a
 * token is unset or a credential is removed. Keychain failures become errors in the keychain error
 * domain, with the status as the code. A store that has an empty host in either URL never touches
 * the keychain.
 */
#include "share/oauth/OCOAuthCredentialConcreteStore.h"

#include <cmath>
#include <cstdint>

#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Uuid.h"
#include "share/oauth/OCOAuthEncoding.h"
#include "share/oauth/OCOAuthURLAdditions.h"

namespace share::oauth {
namespace {

// The description is "<name>: <reason>", so the not-available case reads "Keychain Not Available:
// Keychain Access Not Currently Available".
plat::Error keychainError(plat::KeychainStatus status, const std::string& name, const std::string& reason) {
  return plat::Error::withDescription(kOCOAuthKeychainErrorDomain, static_cast<long>(status),
                                      plat::format("%@: %@", name, reason));
}

}  // namespace

// authenticationURL_ can be initialised from baseURL_ because baseURL_ is declared first; when no
// sign-in URL is given, both keychain hosts are the API host.
OCOAuthCredentialConcreteStore::OCOAuthCredentialConcreteStore(Credentials credentials, std::string baseURL,
                                                               std::optional<std::string> authenticationURL)
    : store_(std::move(credentials)),
      baseURL_(std::move(baseURL)),
      authenticationURL_(authenticationURL.value_or(baseURL_)) {}

std::optional<std::string> OCOAuthCredentialConcreteStore::credentialNamed(const std::string& name) const {
  auto it = store_.find(name);
  if (it == store_.end()) return std::nullopt;
  return it->second;
}

// Setting a token touches memory only. Clearing one also removes its keychain item, and a keychain
// refusal is only logged, so the map entry is gone either way.
void OCOAuthCredentialConcreteStore::setToken(const char* name, const std::optional<std::string>& value) {
  if (value) {
    store_[name] = *value;
    return;
  }
  store_.erase(name);
  auto removed = removeValueFromKeychainUsingName(name);
  if (!removed)
    plat::logf("OCOAuthCredentialConcreteStore: the keychain kept %@ (%@)", std::string(name),
               removed.error().localizedDescription());
}

// Clears the five token entries and their keychain items; the consumer key and secret, username,
// password and signature method stay.
void OCOAuthCredentialConcreteStore::discardOAuthCredentials() {
  setRequestToken(std::nullopt);
  setRequestTokenSecret(std::nullopt);
  setAccessToken(std::nullopt);
  setAccessTokenSecret(std::nullopt);
  setSessionHandle(std::nullopt);
}

plat::Result<void> OCOAuthCredentialConcreteStore::setCredential(const std::string& value, const std::string& name) {
  store_[name] = value;
  return addToKeychainUsingName(name, value);
}

// The entry leaves memory before the keychain is asked, so the result reports only the keychain
// part.
plat::Result<void> OCOAuthCredentialConcreteStore::removeCredentialNamed(const std::string& name) {
  store_.erase(name);
  return removeValueFromKeychainUsingName(name);
}

std::string OCOAuthCredentialConcreteStore::tokenSecret() const {
  // An access token with no stored secret gives "" and does not fall back to the request-token
  // secret.
  if (accessToken()) return accessTokenSecret().value_or("");
  if (requestToken()) return requestTokenSecret().value_or("");
  return "";
}

// For example, consumer secret "a b" and token secret "c&d" give "a%20b&c%26d"; with no token the
// key ends in "&".
std::string OCOAuthCredentialConcreteStore::signingKey() const {
  return stringByAddingURIPercentEscapes(consumerSecret().value_or("")) + "&" +
         stringByAddingURIPercentEscapes(tokenSecret());
}

std::string OCOAuthCredentialConcreteStore::timestamp() const {
  // Uses the injected clock if one is set, else the shared system clock; trunc drops the fraction,
  // so 12.9 seconds gives "12".
  const double now = (clock_ ? *clock_ : *plat::SystemClock::shared()).wallNow();
  return std::to_string(static_cast<int64_t>(std::trunc(now)));
}

OCURLRequestParameter OCOAuthCredentialConcreteStore::oauthConsumerKeyParameter() const {
  return {"oauth_consumer_key", consumerKey()};
}

std::optional<OCURLRequestParameter> OCOAuthCredentialConcreteStore::oauthTokenParameter() const {
  // The access token wins over the request token, in the same order as tokenSecret, so the token
  // sent and the secret it is signed with always belong together.
  if (auto token = accessToken()) return OCURLRequestParameter("oauth_token", token);
  if (auto token = requestToken()) return OCURLRequestParameter("oauth_token", token);
  return std::nullopt;
}

OCURLRequestParameter OCOAuthCredentialConcreteStore::oauthSignatureMethodParameter() const {
  return {"oauth_signature_method", signatureMethod()};
}

OCURLRequestParameter OCOAuthCredentialConcreteStore::oauthTimestampParameter() const {
  return {"oauth_timestamp", timestamp()};
}

OCURLRequestParameter OCOAuthCredentialConcreteStore::oauthNonceParameter() const {
  // A new random UUID string on each call, so every signed request carries its own nonce.
  return {"oauth_nonce", plat::Uuid::randomString()};
}

OCURLRequestParameter OCOAuthCredentialConcreteStore::oauthVersionParameter() const {
  // A pair set through setVersionParameter replaces the default completely, name included.
  if (versionParameter_) return *versionParameter_;
  return {"oauth_version", std::string("1.0")};
}

OCURLRequestParameters OCOAuthCredentialConcreteStore::oauthParameters() const {
  // The order is consumer key, token if there is one, signature method, timestamp, nonce and
  // version: five or six pairs.
  OCURLRequestParameters out{oauthConsumerKeyParameter()};
  if (auto token = oauthTokenParameter()) out.push_back(*token);
  out.push_back(oauthSignatureMethodParameter());
  out.push_back(oauthTimestampParameter());
  out.push_back(oauthNonceParameter());
  out.push_back(oauthVersionParameter());
  return out;
}

bool OCOAuthCredentialConcreteStore::hasKeychainIdentity() const {
  // Both hosts must be non-empty; with the constructor's default empty base URL, every mirror call
  // does nothing.
  return !hostOfURL(baseURL_).empty() && !hostOfURL(authenticationURL_).empty();
}

plat::Keychain& OCOAuthCredentialConcreteStore::keychain() const {
  // Built on first use from the shared keychain unless setKeychain injected one; the member is
  // mutable so const lookups can create it.
  if (!keychain_) keychain_ = std::make_shared<plat::Keychain>(plat::Keychain::shared());
  return *keychain_;
}

plat::KeychainQuery OCOAuthCredentialConcreteStore::keychainQuery(const std::string& name) const {
  // Two stores whose hosts match address the same keychain item for a given name.
  return plat::KeychainQuery{plat::KeychainClass::InternetPassword,
                             {{plat::keychain::kSecurityDomain, hostOfURL(authenticationURL_)},
                              {plat::keychain::kServer, hostOfURL(baseURL_)},
                              {plat::keychain::kAccount, name}}};
}

plat::Result<void> OCOAuthCredentialConcreteStore::addToKeychainUsingName(const std::string& name,
                                                                          const std::string& value) {
  if (!hasKeychainIdentity()) return {};
  plat::Dictionary attributes = keychainQuery(name).attributes;
  attributes[plat::keychain::kAuthenticationType] = "default";
  attributes[plat::keychain::kType] = kOCOAuthKeychainItemType;
  const plat::Data data(value);
  plat::KeychainStatus status;
  // An existing item is updated in place instead of added, so setting a credential again replaces
  // its stored value.
  if (findValueFromKeychainUsingName(name))
    status = keychain().update(keychainQuery(name), attributes, data);
  else
    status = keychain().add(plat::KeychainItem{plat::KeychainClass::InternetPassword, attributes, data});
  switch (status) {
    case plat::KeychainStatus::Success:
      return {};
    case plat::KeychainStatus::DuplicateItem:
      return keychainError(status, "Keychain duplicate item exception",
                           plat::format("Item already exists for %@", plat::Value(attributes)));
    case plat::KeychainStatus::NotAvailable:
      return keychainError(status, "Keychain Not Available", "Keychain Access Not Currently Available");
    default:
      return keychainError(status, "Keychain error", plat::format("Status %d saving %@", static_cast<int>(status), name));
  }
}

std::optional<std::string> OCOAuthCredentialConcreteStore::findValueFromKeychainUsingName(
    const std::string& name, plat::KeychainItem* item) const {
  if (!hasKeychainIdentity()) return std::nullopt;
  auto found = keychain().find(keychainQuery(name));
  if (!found) return std::nullopt;
  if (item) *item = *found;
  // An item whose data is empty counts as absent, though it is still copied into item when one is
  // asked for.
  if (found->data.bytes.empty()) return std::nullopt;
  return found->data.str();
}

plat::Result<void> OCOAuthCredentialConcreteStore::removeValueFromKeychainUsingName(const std::string& name) {
  if (!hasKeychainIdentity()) return {};
  plat::KeychainQuery query = keychainQuery(name);
  switch (plat::KeychainStatus status = keychain().remove(query)) {
    case plat::KeychainStatus::Param:
      return keychainError(status, "Keychain parameter error",
                           plat::format("One or more parameters passed to the function were not valid from %@",
                                        plat::Value(query.attributes)));
    case plat::KeychainStatus::Allocate:
      return keychainError(status, "Keychain memory error", "Failed to allocate memory");
    case plat::KeychainStatus::NotAvailable:
      return keychainError(status, "Keychain Not Available", "Keychain Access Not Currently Available");
    default:
      return {};  // removed, or there was nothing to remove
  }
}

}  // namespace share::oauth
