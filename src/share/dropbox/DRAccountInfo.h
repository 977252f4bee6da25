#pragma once
// The account of a linked Dropbox user, kept with the dictionary it was read
// from (the archive holds only that). Immutable, any thread.

#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "share/dropbox/DRQuota.h"

namespace share::dropbox {

class DRAccountInfo {
 public:
  explicit DRAccountInfo(const plat::Dictionary& dictionary);
  // Reads "original", or an older archive of single fields.
  static DRAccountInfo decode(const plat::Dictionary& archive);
  plat::Dictionary encode() const { return {{"original", original_}}; }

  const std::string& country() const { return country_; }
  const std::string& displayName() const { return displayName_; }
  const std::optional<DRQuota>& quota() const { return quota_; }
  const std::string& userId() const { return userId_; }
  const std::string& referralLink() const { return referralLink_; }
  const plat::Dictionary& original() const { return original_; }

 private:
  std::string country_, displayName_, userId_, referralLink_;
  std::optional<DRQuota> quota_;
  plat::Dictionary original_;
};

}  // namespace share::dropbox
