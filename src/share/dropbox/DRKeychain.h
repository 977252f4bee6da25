#pragma once
// The linked users' tokens between runs: one generic-password keychain item
// (service: the bundle identifier + ".dropbox.auth") whose data is a keyed
// archive of the credential record. A record that cannot be read is
// reported and left alone: it is never overwritten, only deleted on request.
// Main thread.

#include <memory>
#include <optional>

#include "platform/core/Result.h"
#include "platform/core/Value.h"
#include "platform/store/Keychain.h"

namespace share::dropbox {

class DRKeychain {
 public:
  // Over `keychain` (the shared one when null).
  explicit DRKeychain(std::shared_ptr<plat::Keychain> keychain = nullptr);

  enum class Read : std::uint8_t { None, Found, Damaged };
  // The stored record; `read` tells none, found or damaged. Failures are logged.
  std::optional<plat::Dictionary> credentials(Read* read = nullptr) const;
  // Adds or updates the item; refuses to overwrite a damaged record.
  plat::Result<void> setCredentials(const plat::Dictionary& record);
  plat::Result<void> deleteCredentials();

  static std::string serviceName();

 private:
  std::shared_ptr<plat::Keychain> keychain_;
};

}  // namespace share::dropbox
