/*
 * Keeps default credentials in a map keyed by protection space, with every access under one mutex;
 * a set replaces the entry for an equal space, and a lookup returns a copy or nothing.
 */
#include "platform/net/CredentialStorage.h"

namespace plat {

CredentialStorage& CredentialStorage::shared() {
  // Allocated once and never destroyed, so it stays usable while other statics are torn down.
  static auto& storage = *new CredentialStorage();
  return storage;
}

void CredentialStorage::setDefaultCredential(const ProtectionSpace& space, const HttpCredentials& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[space] = c;
}

std::optional<HttpCredentials> CredentialStorage::defaultCredential(const ProtectionSpace& space) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(space);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void CredentialStorage::remove(const ProtectionSpace& space) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(space);
}

void CredentialStorage::removeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace plat
