#pragma once
// The space of a Dropbox account, in bytes. Immutable, any thread.

#include <cstdint>

#include "platform/core/Value.h"

namespace share::dropbox {

class DRQuota {
 public:
  DRQuota() = default;
  // "normal", "shared" and "quota" of the account's "quota_info".
  explicit DRQuota(const plat::Dictionary& dictionary);
  static DRQuota decode(const plat::Dictionary& archive);
  plat::Dictionary encode() const;

  int64_t normalConsumedBytes() const { return normal_; }
  int64_t sharedConsumedBytes() const { return shared_; }
  int64_t totalBytes() const { return total_; }
  int64_t totalConsumedBytes() const { return normal_ + shared_; }

 private:
  int64_t normal_ = 0, shared_ = 0, total_ = 0;
};

}  // namespace share::dropbox
