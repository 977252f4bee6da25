#include "share/dropbox/DRKeychain.h"

#include "platform/core/KeyedArchive.h"
#include "platform/store/Bundle.h"
#include "share/dropbox/DRConstants.h"
#include "share/oauth/DRLog.h"

namespace share::dropbox {
namespace {

plat::Error keychainError(plat::KeychainStatus status, const std::string& what) {
  return plat::Error::withDescription(kDRErrorDomain, static_cast<long>(status),
                                      plat::format("DropboxClient: %@ (%d)", what, static_cast<int>(status)));
}

}  // namespace

DRKeychain::DRKeychain(std::shared_ptr<plat::Keychain> keychain)
    : keychain_(keychain ? std::move(keychain) : std::make_shared<plat::Keychain>(plat::Keychain::shared())) {}

std::string DRKeychain::serviceName() {
  return plat::Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier").asString() + ".dropbox.auth";
}

plat::KeychainQuery DRKeychain::baseQuery() const {
  return plat::KeychainQuery{plat::KeychainClass::GenericPassword, {{plat::keychain::kService, serviceName()}}};
}

std::optional<plat::Dictionary> DRKeychain::credentials(Read* read) const {
  if (read) *read = Read::None;
  std::vector<plat::KeychainItem> items;
  plat::KeychainStatus status = keychain_->copyMatching(baseQuery(), items);
  if (status == plat::KeychainStatus::ItemNotFound) return std::nullopt;
  if (status != plat::KeychainStatus::Success) {
    share::oauth::DRLogWarningMessage("DropboxClient: error reading stored credentials (%i)", static_cast<int>(status));
    if (status == plat::KeychainStatus::NotAvailable && read) *read = Read::Damaged;
    return std::nullopt;
  }
  auto record = plat::KeyedArchive::unarchive(items.front().data.str());
  if (!record || !record->isDictionary()) {
    share::oauth::DRLogWarningMessage("DropboxClient: stored credentials are damaged; they are kept as they are");
    if (read) *read = Read::Damaged;
    return std::nullopt;
  }
  if (read) *read = Read::Found;
  return record->asDictionary();
}

plat::Result<void> DRKeychain::setCredentials(const plat::Dictionary& record) {
  Read read;
  bool exists = credentials(&read).has_value();
  if (read == Read::Damaged) {
    share::oauth::DRLogWarningMessage("DropboxClient: error saving credentials (%i)",
                                      static_cast<int>(plat::KeychainStatus::NotAvailable));
    return keychainError(plat::KeychainStatus::NotAvailable, "stored credentials are damaged");
  }
  auto bytes = VX_TRY(plat::KeyedArchive::archive(plat::Value(record)));
  plat::Dictionary attributes = baseQuery().attributes;
  attributes[plat::keychain::kAccessible] = "afterFirstUnlock";
  plat::KeychainStatus status =
      exists ? keychain_->update(baseQuery(), attributes, plat::Data(bytes))
             : keychain_->add(plat::KeychainItem{plat::KeychainClass::GenericPassword, attributes, plat::Data(bytes)});
  if (status != plat::KeychainStatus::Success) {
    share::oauth::DRLogWarningMessage("DropboxClient: error saving credentials (%i)", static_cast<int>(status));
    return keychainError(status, "error saving credentials");
  }
  return {};
}

plat::Result<void> DRKeychain::deleteCredentials() {
  plat::KeychainStatus status = keychain_->remove(baseQuery());
  if (status != plat::KeychainStatus::Success && status != plat::KeychainStatus::ItemNotFound) {
    share::oauth::DRLogWarningMessage("DropboxClient: error deleting credentials (%i)", static_cast<int>(status));
    return keychainError(status, "error deleting credentials");
  }
  return {};
}

}  // namespace share::dropbox
