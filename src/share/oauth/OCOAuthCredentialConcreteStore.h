#pragma once
// The credentials of one consumer and one user: consumer key and secret,
// request and access tokens with their secrets, a session handle and the
// signature method, by the key names below. Tokens set through the token
// setters stay in memory; `setCredential` also mirrors the value into an
// internet-password keychain item (security domain = host of the sign-in
// URL, server = host of the API URL, account = the key name). A store
// without both hosts has no keychain identity and skips the mirror, so a
// delete can never reach beyond its own items. One thread at a time.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "platform/store/Keychain.h"
#include "share/oauth/OCOAuthCredentialStore.h"
#include "share/oauth/OCOAuthParameterFactory.h"

namespace plat {
class Clock;
}

namespace share::oauth {

inline constexpr const char* kOCOAuthCredentialConsumerKey = "kOCOAuthCredentialConsumerKey";
inline constexpr const char* kOCOAuthCredentialConsumerSecret = "kOCOAuthCredentialConsumerSecret";
inline constexpr const char* kOCOAuthCredentialUsername = "kOCOAuthCredentialUsername";
inline constexpr const char* kOCOAuthCredentialPassword = "kOCOAuthCredentialPassword";
inline constexpr const char* kOCOAuthCredentialRequestToken = "kOCOAuthCredentialRequestToken";
inline constexpr const char* kOCOAuthCredentialRequestTokenSecret = "kOCOAuthCredentialRequestTokenSecret";
inline constexpr const char* kOCOAuthCredentialAccessToken = "kOCOAuthCredentialAccessToken";
inline constexpr const char* kOCOAuthCredentialAccessTokenSecret = "kOCOAuthCredentialAccessTokenSecret";
inline constexpr const char* kOCOAuthCredentialSessionHandle = "kOCOAuthCredentialSessionHandle";
inline constexpr const char* kOCOAuthSignatureMethod = "kOCOAuthSignatureMethod";

// Errors of the keychain mirror; the code is the keychain status.
inline constexpr const char* kOCOAuthKeychainErrorDomain = "OCOAuthKeychainErrorDomain";

// The item type of the mirror: "oaut" as a big-endian 32-bit number.
inline constexpr long long kOCOAuthKeychainItemType = 1868658036;

class OCOAuthCredentialConcreteStore : public OCOAuthCredentialStore, public OCOAuthParameterFactory {
 public:
  using Credentials = std::map<std::string, std::string>;

  explicit OCOAuthCredentialConcreteStore(Credentials credentials, std::string baseURL = "",
                                          std::optional<std::string> authenticationURL = std::nullopt);
  // Clock for timestamps and keychain for the mirror (tests pass their own).
  void setClock(std::shared_ptr<plat::Clock> clock) { clock_ = std::move(clock); }
  void setKeychain(std::shared_ptr<plat::Keychain> keychain) { keychain_ = std::move(keychain); }

  const Credentials& store() const { return store_; }
  const std::string& baseURL() const { return baseURL_; }
  const std::string& authenticationURL() const { return authenticationURL_; }

  // OCOAuthCredentialStore
  std::optional<std::string> credentialNamed(const std::string& name) const override;
  void discardOAuthCredentials() override;
  std::optional<std::string> consumerKey() const override { return credentialNamed(kOCOAuthCredentialConsumerKey); }
  std::optional<std::string> consumerSecret() const override {
    return credentialNamed(kOCOAuthCredentialConsumerSecret);
  }
  std::optional<std::string> username() const override { return credentialNamed(kOCOAuthCredentialUsername); }
  std::optional<std::string> password() const override { return credentialNamed(kOCOAuthCredentialPassword); }
  std::optional<std::string> requestToken() const override { return credentialNamed(kOCOAuthCredentialRequestToken); }
  std::optional<std::string> requestTokenSecret() const override {
    return credentialNamed(kOCOAuthCredentialRequestTokenSecret);
  }
  std::optional<std::string> accessToken() const override { return credentialNamed(kOCOAuthCredentialAccessToken); }
  std::optional<std::string> accessTokenSecret() const override {
    return credentialNamed(kOCOAuthCredentialAccessTokenSecret);
  }
  std::optional<std::string> sessionHandle() const { return credentialNamed(kOCOAuthCredentialSessionHandle); }

  // Memory only; no value removes the entry and its keychain item.
  void setRequestToken(const std::optional<std::string>& v) { setToken(kOCOAuthCredentialRequestToken, v); }
  void setRequestTokenSecret(const std::optional<std::string>& v) {
    setToken(kOCOAuthCredentialRequestTokenSecret, v);
  }
  void setAccessToken(const std::optional<std::string>& v) { setToken(kOCOAuthCredentialAccessToken, v); }
  void setAccessTokenSecret(const std::optional<std::string>& v) { setToken(kOCOAuthCredentialAccessTokenSecret, v); }
  void setSessionHandle(const std::optional<std::string>& v) { setToken(kOCOAuthCredentialSessionHandle, v); }

  // Stores the value and mirrors it into the keychain; the value stays in
  // memory when the keychain refuses it.
  plat::Result<void> setCredential(const std::string& value, const std::string& name);
  plat::Result<void> removeCredentialNamed(const std::string& name);

  // The access-token secret when there is an access token, else the
  // request-token secret when there is a request token, else "".
  std::string tokenSecret() const;

  // OCOAuthParameterFactory
  OCURLRequestParameters oauthParameters() const override;
  OCURLRequestParameter oauthConsumerKeyParameter() const override;
  std::optional<OCURLRequestParameter> oauthTokenParameter() const override;
  OCURLRequestParameter oauthSignatureMethodParameter() const override;
  OCURLRequestParameter oauthTimestampParameter() const override;
  OCURLRequestParameter oauthNonceParameter() const override;
  OCURLRequestParameter oauthVersionParameter() const override;
  std::string signatureMethod() const override { return credentialNamed(kOCOAuthSignatureMethod).value_or(""); }
  void setSignatureMethod(const std::string& method) override { store_[kOCOAuthSignatureMethod] = method; }
  // Encoded consumer secret "&" encoded token secret.
  std::string signingKey() const override;
  // Whole seconds since 1970, 64-bit.
  std::string timestamp() const override;
  // A ready-made version pair used in place of "oauth_version" = "1.0".
  void setVersionParameter(std::optional<OCURLRequestParameter> p) { versionParameter_ = std::move(p); }

  // The keychain mirror. Without a keychain identity these do nothing.
  plat::Result<void> addToKeychainUsingName(const std::string& name, const std::string& value);
  std::optional<std::string> findValueFromKeychainUsingName(const std::string& name,
                                                            plat::KeychainItem* item = nullptr) const;
  plat::Result<void> removeValueFromKeychainUsingName(const std::string& name);

 private:
  void setToken(const char* name, const std::optional<std::string>& value);
  bool hasKeychainIdentity() const;
  plat::KeychainQuery keychainQuery(const std::string& name) const;
  plat::Keychain& keychain() const;

  Credentials store_;
  std::string baseURL_, authenticationURL_;
  std::optional<OCURLRequestParameter> versionParameter_;
  std::shared_ptr<plat::Clock> clock_;
  mutable std::shared_ptr<plat::Keychain> keychain_;
};

}  // namespace share::oauth
