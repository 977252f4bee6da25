/*
 * Keeps the credential record as one generic-password item under serviceName() and turns every
 * failure into a logged plat::Error in the client's domain. credentials() looks up the item,
 * unarchives it and sorts the outcome into the Read values. setCredentials() calls credentials()
 * first so that a damaged item is never replaced, then archives and writes the record.
 * deleteCredentials() removes the item whatever its state.
 */
#include "share/dropbox/DRKeychain.h"

#include "platform/core/KeyedArchive.h"
#include "platform/store/Bundle.h"
#include "share/dropbox/DRConstants.h"
#include "share/oauth/DRLog.h"

namespace share::dropbox {
namespace {

// The error code is the raw keychain status and the description names the failed step with that
// status in brackets.
plat::Error keychainError(plat::KeychainStatus status, const std::string& what) {
  return plat::Error::withDescription(kDRErrorDomain, static_cast<long>(status),
                                      plat::format("DropboxClient: %@ (%d)", what, static_cast<int>(status)));
}

}  // namespace

// A null keychain falls back to a new shared_ptr holding a copy of the shared keychain.
DRKeychain::DRKeychain(std::shared_ptr<plat::Keychain> keychain)
    : keychain_(keychain ? std::move(keychain) : std::make_shared<plat::Keychain>(plat::Keychain::shared())) {}

std::string DRKeychain::serviceName() {
  return plat::Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier").asString() + ".dropbox.auth";
}

std::optional<plat::Dictionary> DRKeychain::credentials(Read* read) const {
  // Set before anything else, so a caller sees None whenever no later branch assigns it.
  if (read) *read = Read::None;
  auto found = keychain_->findGenericPassword(serviceName());
  if (!found) {
    const long status = found.error().code();
    share::oauth::DRLogWarningMessage("DropboxClient: error reading stored credentials (%i)", static_cast<int>(status));
    // Only a NotAvailable status counts as damaged; any other read error leaves `read` at None.
    if (status == static_cast<long>(plat::KeychainStatus::NotAvailable) && read) *read = Read::Damaged;
    return std::nullopt;
  }
  // The lookup worked but no item exists: `read` stays None and nothing is logged.
  if (!*found) return std::nullopt;
  auto record = plat::KeyedArchive::unarchive((*found)->str());
  if (!record || !record->isDictionary()) {
    share::oauth::DRLogWarningMessage("DropboxClient: stored credentials are damaged; they are kept as they are");
    if (read) *read = Read::Damaged;
    return std::nullopt;
  }
  if (read) *read = Read::Found;
  return record->asDictionary();
}

plat::Result<void> DRKeychain::setCredentials(const plat::Dictionary& record) {
  // Because a pointer is passed, credentials() always assigns `read` before this test.
  Read read;
  (void)credentials(&read);
  // The write is refused before archiving, so an unreadable item stays as it is.
  if (read == Read::Damaged) {
    share::oauth::DRLogWarningMessage("DropboxClient: error saving credentials (%i)",
                                      static_cast<int>(plat::KeychainStatus::NotAvailable));
    return keychainError(plat::KeychainStatus::NotAvailable, "stored credentials are damaged");
  }
  auto bytes = VX_TRY(plat::KeyedArchive::archive(plat::Value(record)));
  // The account name is empty text, and the item is written with the "afterFirstUnlock"
  // accessibility attribute.
  auto stored = keychain_->setGenericPassword(serviceName(), "", plat::Data(bytes),
                                              {{plat::keychain::kAccessible, "afterFirstUnlock"}});
  if (!stored) {
    const auto status = static_cast<plat::KeychainStatus>(stored.error().code());
    share::oauth::DRLogWarningMessage("DropboxClient: error saving credentials (%i)", static_cast<int>(status));
    return keychainError(status, "error saving credentials");
  }
  return {};
}

plat::Result<void> DRKeychain::deleteCredentials() {
  auto removed = keychain_->removeGenericPassword(serviceName());
  if (!removed) {
    const auto status = static_cast<plat::KeychainStatus>(removed.error().code());
    share::oauth::DRLogWarningMessage("DropboxClient: error deleting credentials (%i)", static_cast<int>(status));
    return keychainError(status, "error deleting credentials");
  }
  return {};
}

}  // namespace share::dropbox
