#pragma once
// The process's credential store (the keychain-backed store of the phone):
// default credentials per protection space, kept in memory only, never
// written to disk. Thread-safe.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "platform/net/HttpAuthentication.h"

namespace plat {

struct ProtectionSpace {
  std::string host;
  int port = 0;
  std::string protocol;  // "http", "https"; empty for a proxy
  std::string realm;
  bool proxy = false;
  auto key() const { return std::tie(host, port, protocol, realm, proxy); }
  bool operator<(const ProtectionSpace& o) const { return key() < o.key(); }
};

class CredentialStorage {
 public:
  static CredentialStorage& shared();
  void setDefaultCredential(const ProtectionSpace& space, const HttpCredentials& c);
  std::optional<HttpCredentials> defaultCredential(const ProtectionSpace& space) const;
  void remove(const ProtectionSpace& space);
  void removeAll();

 private:
  mutable std::mutex mutex_;
  std::map<ProtectionSpace, HttpCredentials> entries_;
};

}  // namespace plat
