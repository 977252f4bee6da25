/*
 * Keeps every secret in memory as a dictionary of services, each a dictionary from account to
 * Data, read once at construction. Each change locks mutex_, edits the map and rewrites the whole
 * file through save before unlocking. shared() creates the process's store on first use, under a
 * separate global lock.
 */
#include "platform/store/SecretStore.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/PropertyList.h"

namespace plat {

namespace {
std::mutex gSecretStoreMutex;
std::shared_ptr<SecretStore> gSharedSecretStore;
}  // namespace

SecretStore::SecretStore(std::string path) : path_(std::move(path)) {
  // A missing file gives an empty store, and nothing is written until the first change.
  if (!fileExists(path_)) return;
  auto root = readPropertyListFile(path_);
  if (root && root->isDictionary()) {
    services_ = root->asDictionary();
    return;
  }
  // An unreadable file, or one whose root is not a dictionary, is renamed so that the next save
  // cannot overwrite it. Whether the rename succeeds is not checked.
  std::string aside = path_ + ".corrupt";
  std::rename(path_.c_str(), aside.c_str());
  // The file's contents are never logged, only that it could not be read.
  Log::write("SecretStore: cannot read " + path_ + "; set aside as " + aside + ", starting empty");
}

SecretStore& SecretStore::shared() {
  std::lock_guard<std::mutex> lock(gSecretStoreMutex);
  if (!gSharedSecretStore) gSharedSecretStore = std::make_shared<SecretStore>(Paths::shared().secretsFile());
  return *gSharedSecretStore;
}

std::shared_ptr<SecretStore> SecretStore::setShared(std::shared_ptr<SecretStore> s) {
  std::lock_guard<std::mutex> lock(gSecretStoreMutex);
  // Returns the previous store. A reference to it taken earlier from shared() stays usable only
  // while the returned pointer is held.
  std::swap(gSharedSecretStore, s);
  return s;
}

std::optional<Data> SecretStore::get(const std::string& service, const std::string& account) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = services_.find(service);
  if (it == services_.end()) return std::nullopt;
  const Value& v = it->second[account];
  if (!v.isData()) return std::nullopt;
  return v.asData();
}

Result<void> SecretStore::set(const std::string& service, const std::string& account, const Data& secret) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The map is changed before the write, so a failed save leaves the secret in memory but not in
  // the file.
  services_[service].dictionary()[account] = Value(secret);
  return save();
}

Result<void> SecretStore::remove(const std::string& service, const std::string& account) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = services_.find(service);
  // When there is nothing to remove, it returns success without a write. A service left with no
  // accounts is dropped.
  if (it == services_.end() || !it->second.dictionary().erase(account)) return {};
  if (it->second.asDictionary().empty()) services_.erase(it);
  return save();
}

std::vector<std::string> SecretStore::accounts(const std::string& service) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  auto it = services_.find(service);
  if (it != services_.end())
    for (const auto& [k, v] : it->second.asDictionary()) out.push_back(k);
  return out;
}

// Caller holds the lock.
Result<void> SecretStore::save() {
  auto slash = path_.find_last_of('/');
  // The folder is made with mode 0700 when it is absent. The result is not checked here; if the
  // folder is missing, the write below fails.
  if (slash != std::string::npos && slash > 0) (void)makeDirectories(path_.substr(0, slash), 0700);
  return writeFileAtomically(path_, writePropertyList(Value(services_)), 0600);
}

}  // namespace plat
