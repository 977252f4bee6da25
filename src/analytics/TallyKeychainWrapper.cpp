/*
 * Wraps the process keychain, or a given one, as a key-value store of generic-password items under
 * one service name. That name is the bundle identifier with the wrapper's identifier appended
 * directly. Strings are stored as their bytes and objects as keyed archives via TallyArchive.
 * Reads turn a missing or unreadable item into none, and writes report only success or failure.
 */
#include "analytics/TallyKeychainWrapper.h"

#include "analytics/TallyArchive.h"
#include "platform/store/Bundle.h"

namespace analytics {

namespace {
constexpr const char* kGeneric = "generic";
constexpr const char* kWhenUnlocked = "whenUnlocked";
}  // namespace

std::unique_ptr<TallyKeychainWrapper> TallyKeychainWrapper::keychainWrapperWithIdentifier(
    const std::string& identifier, std::optional<plat::Keychain> keychain) {
  if (identifier.empty()) return nullptr;
  // No separator is inserted: bundle "app" and identifier "x" give the service "appx".
  std::string bundleId = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier").asString();
  return std::unique_ptr<TallyKeychainWrapper>(
      new TallyKeychainWrapper(bundleId + identifier, keychain ? std::move(*keychain) : plat::Keychain::shared()));
}

plat::KeychainQuery TallyKeychainWrapper::setupSearchForKey(const std::string& key) const {
  plat::KeychainQuery q;
  q.itemClass = plat::KeychainClass::GenericPassword;
  q.attributes[plat::keychain::kService] = identifier_;
  // With an empty key neither attribute is set, so the query covers every item of the service.
  if (!key.empty()) {
    q.attributes[kGeneric] = plat::Data(key);
    q.attributes[plat::keychain::kAccount] = key;
  }
  return q;
}

std::optional<plat::Data> TallyKeychainWrapper::dataForKey(const std::string& key) const {
  // The wrapper's items always have the key as their account too.
  auto found = keychain_.findGenericPassword(identifier_, key);
  if (!found) return std::nullopt;
  return std::move(*found);
}

std::optional<std::string> TallyKeychainWrapper::stringForKey(const std::string& key) const {
  auto data = dataForKey(key);
  if (!data) return std::nullopt;
  return data->str();
}

std::optional<plat::Value> TallyKeychainWrapper::objectForKey(const std::string& key) const {
  auto data = dataForKey(key);
  if (!data) return std::nullopt;
  // An item whose bytes are not a readable archive yields none, the same as a missing item.
  auto object = TallyArchive::unarchivedObject(data->str());
  if (!object) return std::nullopt;
  return std::move(*object);
}

bool TallyKeychainWrapper::setData(const plat::Data& data, const std::string& key) {
  if (key.empty()) return false;
  // The generic attribute holds the key's bytes, the same value setupSearchForKey queries for, so
  // queries built there match items written here.
  const plat::Dictionary attributes{{kGeneric, plat::Data(key)}, {plat::keychain::kAccessible, kWhenUnlocked}};
  return keychain_.setGenericPassword(identifier_, key, data, attributes).ok();
}

bool TallyKeychainWrapper::setString(const std::string& value, const std::string& key) {
  return setData(plat::Data(value), key);
}

bool TallyKeychainWrapper::setObject(const plat::Value& object, const std::string& key) {
  if (object.isNull()) return false;
  auto bytes = TallyArchive::archivedData(object);
  // Short-circuits: if archiving fails, this returns false without touching the keychain.
  return bytes && setData(plat::Data(*bytes), key);
}

bool TallyKeychainWrapper::updateValueData(const plat::Data& data, const std::string& key) {
  // Changes only the data of the items matched by setupSearchForKey, with no attribute changes;
  // with an empty key that is every item of the service. Returns true only on
  // KeychainStatus::Success.
  return keychain_.update(setupSearchForKey(key), {}, data) == plat::KeychainStatus::Success;
}

// The removal status is discarded, so removing an absent key is not reported.
void TallyKeychainWrapper::removeObjectForKey(const std::string& key) {
  (void)keychain_.removeGenericPassword(identifier_, key);
}

}  // namespace analytics
