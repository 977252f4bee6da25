#include "analytics/TallyKeychainWrapper.h"

#include "platform/store/Bundle.h"
#include "platform/store/SecretStore.h"

namespace analytics {

std::unique_ptr<TallyKeychainWrapper> TallyKeychainWrapper::keychainWrapperWithIdentifier(
    const std::string& identifier, plat::SecretStore* store) {
  if (identifier.empty()) return nullptr;
  std::string bundleId = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier").asString();
  return std::unique_ptr<TallyKeychainWrapper>(
      new TallyKeychainWrapper(bundleId + identifier, store ? *store : plat::SecretStore::shared()));
}

std::optional<plat::Data> TallyKeychainWrapper::dataForKey(const std::string& key) const {
  if (!key.empty()) return store_->get(identifier_, key);
  auto accounts = store_->accounts(identifier_);
  if (accounts.empty()) return std::nullopt;
  return store_->get(identifier_, accounts.front());
}

std::optional<std::string> TallyKeychainWrapper::stringForKey(const std::string& key) const {
  auto data = dataForKey(key);
  if (!data) return std::nullopt;
  return data->str();
}

bool TallyKeychainWrapper::setData(const plat::Data& data, const std::string& key) {
  if (key.empty()) return false;
  return !store_->set(identifier_, key, data).has_value();
}

bool TallyKeychainWrapper::setString(const std::string& value, const std::string& key) {
  return setData(plat::Data(value), key);
}

bool TallyKeychainWrapper::updateValueData(const plat::Data& data, const std::string& key) {
  if (!dataForKey(key)) return false;
  return setData(data, key);
}

void TallyKeychainWrapper::removeObjectForKey(const std::string& key) {
  if (!key.empty()) {
    (void)store_->remove(identifier_, key);
    return;
  }
  for (const auto& account : store_->accounts(identifier_)) (void)store_->remove(identifier_, account);
}

}  // namespace analytics
