#pragma once
// Secrets by service and account, in place of the keychain: one property-list
// file of mode 0600, rewritten atomically on every change. Thread-safe.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace plat {

class SecretStore {
 public:
  explicit SecretStore(std::string path);

  // The process's store, at `Paths::shared().secretsFile()` unless replaced.
  static SecretStore& shared();
  static std::shared_ptr<SecretStore> setShared(std::shared_ptr<SecretStore> s);

  std::optional<Data> get(const std::string& service, const std::string& account) const;
  Result<void> set(const std::string& service, const std::string& account, const Data& secret);
  Result<void> remove(const std::string& service, const std::string& account);
  std::vector<std::string> accounts(const std::string& service) const;

 private:
  Result<void> save();
  std::string path_;
  mutable std::mutex mutex_;
  Dictionary services_;
};

}  // namespace plat
