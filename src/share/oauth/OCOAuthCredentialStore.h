/*
 * A read-only view of an account's named credentials, plus one call that drops its OAuth tokens;
 * OCOAuthCredentialConcreteStore implements it over a string map.
 */
#pragma once
// What a signer reads of an account's credentials.

#include <optional>
#include <string>

namespace share::oauth {

class OCOAuthCredentialStore {
 public:
  virtual ~OCOAuthCredentialStore() = default;
  virtual std::optional<std::string> credentialNamed(const std::string& name) const = 0;
  // The concrete store also removes the keychain items of the tokens it clears.
  virtual void discardOAuthCredentials() = 0;
  virtual std::optional<std::string> consumerKey() const = 0;
  virtual std::optional<std::string> consumerSecret() const = 0;
  virtual std::optional<std::string> username() const = 0;
  virtual std::optional<std::string> password() const = 0;
  virtual std::optional<std::string> requestToken() const = 0;
  virtual std::optional<std::string> requestTokenSecret() const = 0;
  virtual std::optional<std::string> accessToken() const = 0;
  virtual std::optional<std::string> accessTokenSecret() const = 0;
};

}  // namespace share::oauth
