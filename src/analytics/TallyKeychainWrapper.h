#pragma once
// Generic-password items of the client in the keychain: service = the
// bundle identifier followed by the wrapper's identifier; for a non-empty
// key, the key as the item's generic attribute and account. Two wrappers
// with the same identifier share their items. Failures are reported only as
// false or none. Thread-safe (the keychain is).

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "platform/store/Keychain.h"

namespace analytics {

class TallyKeychainWrapper {
 public:
  // The fixed identifier of the client's own items.
  static constexpr const char* kAgentIdentifier = "com.tally.agent";

  // None for an empty identifier. Uses the process's keychain unless one is given.
  static std::unique_ptr<TallyKeychainWrapper> keychainWrapperWithIdentifier(
      const std::string& identifier, std::optional<plat::Keychain> keychain = std::nullopt);

  const std::string& identifier() const { return identifier_; }

  // The query of the key's item (an empty key matches every item of the service).
  plat::KeychainQuery setupSearchForKey(const std::string& key) const;
  std::optional<plat::Data> dataForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  // The stored data read back as a keyed archive.
  std::optional<plat::Value> objectForKey(const std::string& key) const;
  // False for an empty key; an existing item's data is replaced.
  bool setData(const plat::Data& data, const std::string& key);
  bool setString(const std::string& value, const std::string& key);
  bool setObject(const plat::Value& object, const std::string& key);
  bool updateValueData(const plat::Data& data, const std::string& key);
  void removeObjectForKey(const std::string& key);

 private:
  TallyKeychainWrapper(std::string identifier, plat::Keychain keychain)
      : identifier_(std::move(identifier)), keychain_(std::move(keychain)) {}
  std::string identifier_;
  plat::Keychain keychain_;
};

}  // namespace analytics
