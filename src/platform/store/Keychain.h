#pragma once
// Keychain items over the secret store: items of a class with attributes
// and secret data, found by exact-match queries, answering with the status
// codes of the phone's keychain. All items live in one keyed-archive record
// of the secret store, so they share its private file (mode 0600) and its
// atomic rewrite on every change. Thread-safe.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace plat {

class SecretStore;

// The domain of the generic-password calls' errors; the code is the status.
inline constexpr const char* kKeychainErrorDomain = "KeychainErrorDomain";

enum class KeychainStatus : std::int32_t {
  Success = 0,
  Param = -50,
  Allocate = -108,
  NotAvailable = -25291,
  DuplicateItem = -25299,
  ItemNotFound = -25300,
};

enum class KeychainClass : std::uint8_t { GenericPassword, InternetPassword };

// Attribute names of items and queries.
namespace keychain {
inline constexpr const char* kService = "service";
inline constexpr const char* kAccount = "account";
inline constexpr const char* kServer = "server";
inline constexpr const char* kSecurityDomain = "securityDomain";
inline constexpr const char* kPort = "port";
inline constexpr const char* kPath = "path";
inline constexpr const char* kProtocol = "protocol";
inline constexpr const char* kAuthenticationType = "authenticationType";
inline constexpr const char* kType = "type";
inline constexpr const char* kLabel = "label";
inline constexpr const char* kAccessible = "accessible";
}  // namespace keychain

struct KeychainItem {
  KeychainClass itemClass = KeychainClass::GenericPassword;
  Dictionary attributes;
  Data data;
  bool operator==(const KeychainItem&) const = default;
};

struct KeychainQuery {
  KeychainClass itemClass = KeychainClass::GenericPassword;
  // Every attribute given must equal the item's; the others match anything.
  Dictionary attributes;
};

class Keychain {
 public:
  explicit Keychain(SecretStore& store);
  // Over `SecretStore::shared()` (a keychain holds nothing but its store).
  static Keychain shared();

  // DuplicateItem when an item of the class has the same primary key
  // (service and account; for internet passwords server, security domain,
  // account, port, path, protocol and authentication type).
  KeychainStatus add(const KeychainItem& item);
  // The matches in insertion order; ItemNotFound when there are none.
  KeychainStatus copyMatching(const KeychainQuery& query, std::vector<KeychainItem>& out) const;
  // The first match, for the usual "one match with data" lookups.
  std::optional<KeychainItem> find(const KeychainQuery& query) const;
  // Sets the given attributes (and data, when given) on every match.
  // Param when there is nothing to change; DuplicateItem when a change would
  // give two items one primary key.
  KeychainStatus update(const KeychainQuery& query, const Dictionary& attributes,
                        const std::optional<Data>& data = std::nullopt);
  // Deletes every match; ItemNotFound when there is none.
  KeychainStatus remove(const KeychainQuery& query);

  // Generic passwords by service and account: the one way the program's
  // helpers keep a token or a record. An empty account stands for none: it
  // matches every item of the service and is not stored. Failures of the
  // secret store come back as errors in `kKeychainErrorDomain`.
  //
  // The first match's data; none when there is no such item.
  Result<std::optional<Data>> findGenericPassword(const std::string& service, const std::string& account = "") const;
  // Replaces the data of the item (of every match), or adds one with
  // service, account and `attributes`; `attributes` are set either way.
  Result<void> setGenericPassword(const std::string& service, const std::string& account, const Data& data,
                                  const Dictionary& attributes = {});
  // Deletes the item (every match); none there is no error.
  Result<void> removeGenericPassword(const std::string& service, const std::string& account = "");

 private:
  KeychainStatus load(std::vector<KeychainItem>& items) const;
  KeychainStatus save(const std::vector<KeychainItem>& items);
  SecretStore& store_;
};

}  // namespace plat
