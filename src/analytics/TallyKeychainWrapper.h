#pragma once
// Items of the client in the secret store (the keychain here): one service,
// the bundle identifier followed by the wrapper's identifier, and one item
// per key. Two wrappers with the same identifier share their items.
// Failures are reported only as false or none. Thread-safe (the store is).

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace plat {
class SecretStore;
}

namespace analytics {

class TallyKeychainWrapper {
 public:
  // The fixed identifier of the client's own items.
  static constexpr const char* kAgentIdentifier = "com.tally.agent";

  // None for an empty identifier. Uses the process's secret store unless one is given.
  static std::unique_ptr<TallyKeychainWrapper> keychainWrapperWithIdentifier(const std::string& identifier,
                                                                             plat::SecretStore* store = nullptr);

  const std::string& identifier() const { return identifier_; }

  // An empty key reads the first item of the service.
  std::optional<plat::Data> dataForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  // False for an empty key; an existing item's data is replaced.
  bool setData(const plat::Data& data, const std::string& key);
  bool setString(const std::string& value, const std::string& key);
  bool updateValueData(const plat::Data& data, const std::string& key);
  // An empty key removes every item of the service, as the keychain's query would.
  void removeObjectForKey(const std::string& key);

 private:
  TallyKeychainWrapper(std::string identifier, plat::SecretStore& store)
      : identifier_(std::move(identifier)), store_(&store) {}
  std::string identifier_;
  plat::SecretStore* store_;
};

}  // namespace analytics
