#include "share/VXFlickrTokenStore.h"

#include <optional>

#include "platform/core/Log.h"
#include "platform/store/Keychain.h"
#include "platform/store/UserDefaults.h"

namespace share {

namespace {

constexpr const char* kFlickrTokenService = "com.vexlo.flickr";

plat::KeychainQuery tokenQuery(const char* key) {
  return {plat::KeychainClass::GenericPassword,
          {{plat::keychain::kService, plat::Value(kFlickrTokenService)}, {plat::keychain::kAccount, plat::Value(key)}}};
}

std::string readItem(const char* key) {
  auto item = plat::Keychain::shared().find(tokenQuery(key));
  return item ? std::string(item->data.bytes.begin(), item->data.bytes.end()) : std::string();
}

void writeItem(const char* key, const std::string& value) {
  auto keychain = plat::Keychain::shared();
  plat::Data data(value);
  auto query = tokenQuery(key);
  plat::KeychainStatus status = keychain.update(query, {}, data);
  if (status == plat::KeychainStatus::ItemNotFound) status = keychain.add({query.itemClass, query.attributes, data});
  if (status != plat::KeychainStatus::Success)
    plat::logf("VXFlickrTokenStore: %@ could not be stored (%d)", std::string(key), static_cast<int>(status));
}

void removeItem(const char* key) { (void)plat::Keychain::shared().remove(tokenQuery(key)); }

// Moves a pair an older version kept in the defaults into the secret store.
void moveOutOfDefaults() {
  auto& defaults = plat::UserDefaults::standard();
  std::optional<std::string> token = defaults.stringForKey(VXFlickrTokenStore::kTokenKey);
  std::optional<std::string> secret = defaults.stringForKey(VXFlickrTokenStore::kSecretKey);
  if (defaults.objectForKey(VXFlickrTokenStore::kTokenKey).isNull() &&
      defaults.objectForKey(VXFlickrTokenStore::kSecretKey).isNull())
    return;
  if (token && secret && !token->empty() && !secret->empty()) VXFlickrTokenStore::store({*token, *secret});
  defaults.removeObjectForKey(VXFlickrTokenStore::kTokenKey);
  defaults.removeObjectForKey(VXFlickrTokenStore::kSecretKey);
  defaults.synchronize();
}

}  // namespace

VXFlickrTokenPair VXFlickrTokenStore::read() {
  moveOutOfDefaults();
  VXFlickrTokenPair pair{readItem(kTokenKey), readItem(kSecretKey)};
  if (pair.empty()) return {};
  return pair;
}

void VXFlickrTokenStore::store(const VXFlickrTokenPair& pair) {
  if (pair.empty()) {
    removeItem(kTokenKey);
    removeItem(kSecretKey);
    return;
  }
  writeItem(kTokenKey, pair.token);
  writeItem(kSecretKey, pair.secret);
}

}  // namespace share
