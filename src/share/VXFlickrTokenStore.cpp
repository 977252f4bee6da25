/*
 * Keeps the Flickr token pair in the platform keychain, one item per key under one service name.
 * Each read first moves any pair left in the user defaults into the keychain and clears those
 * keys. Storing a pair with either part empty deletes both items instead of writing them.
 */
#include "share/VXFlickrTokenStore.h"

#include <optional>

#include "platform/core/Log.h"
#include "platform/store/Keychain.h"
#include "platform/store/UserDefaults.h"

namespace share {

namespace {

constexpr const char* kFlickrTokenService = "com.vexlo.flickr";

// A keychain error is logged and read as empty, the same as an item that is not there.
std::string readItem(const char* key) {
  auto found = plat::Keychain::shared().findGenericPassword(kFlickrTokenService, key);
  if (!found) {
    plat::logf("VXFlickrTokenStore: %@", found.error().localizedDescription());
    return {};
  }
  return *found ? (*found)->str() : std::string();
}

void writeItem(const char* key, const std::string& value) {
  auto stored = plat::Keychain::shared().setGenericPassword(kFlickrTokenService, key, plat::Data(value));
  if (!stored) plat::logf("VXFlickrTokenStore: %@ could not be stored: %@", std::string(key), stored.error().localizedDescription());
}

void removeItem(const char* key) {
  auto removed = plat::Keychain::shared().removeGenericPassword(kFlickrTokenService, key);
  if (!removed) plat::logf("VXFlickrTokenStore: %@", removed.error().localizedDescription());
}

// Moves a pair an older version kept in the defaults into the secret store.
void moveOutOfDefaults() {
  auto& defaults = plat::UserDefaults::standard();
  std::optional<std::string> token = defaults.stringForKey(VXFlickrTokenStore::kTokenKey);
  std::optional<std::string> secret = defaults.stringForKey(VXFlickrTokenStore::kSecretKey);
  // With neither key present it returns before any removal or synchronize, so most reads write
  // nothing.
  if (defaults.objectForKey(VXFlickrTokenStore::kTokenKey).isNull() &&
      defaults.objectForKey(VXFlickrTokenStore::kSecretKey).isNull())
    return;
  // A half pair or empty strings are not stored, but both keys are still removed below, so such
  // leftovers are dropped.
  if (token && secret && !token->empty() && !secret->empty()) VXFlickrTokenStore::store({*token, *secret});
  defaults.removeObjectForKey(VXFlickrTokenStore::kTokenKey);
  defaults.removeObjectForKey(VXFlickrTokenStore::kSecretKey);
  defaults.synchronize();
}

}  // namespace

VXFlickrTokenPair VXFlickrTokenStore::read() {
  moveOutOfDefaults();
  VXFlickrTokenPair pair{readItem(kTokenKey), readItem(kSecretKey)};
  // A lone token or secret is never handed out: the caller gets two empty strings.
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
