/*
 * Reads an account's byte counts from the service keys "normal", "shared" and "quota", and
 * archives them under separate descriptive keys. Any missing key counts as zero.
 */
#include "share/dropbox/DRQuota.h"

namespace share::dropbox {
namespace {
int64_t quotaNumber(const plat::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? 0 : it->second.asInt();
}
}  // namespace

DRQuota::DRQuota(const plat::Dictionary& d)
    : normal_(quotaNumber(d, "normal")), shared_(quotaNumber(d, "shared")), total_(quotaNumber(d, "quota")) {}

// Reads only the archive keys that encode() writes, not the service keys.
DRQuota DRQuota::decode(const plat::Dictionary& a) {
  DRQuota q;
  q.normal_ = quotaNumber(a, "normalConsumedBytes");
  q.shared_ = quotaNumber(a, "sharedConsumedBytes");
  q.total_ = quotaNumber(a, "totalBytes");
  return q;
}

plat::Dictionary DRQuota::encode() const {
  return {{"normalConsumedBytes", static_cast<long long>(normal_)},
          {"sharedConsumedBytes", static_cast<long long>(shared_)},
          {"totalBytes", static_cast<long long>(total_)}};
}

}  // namespace share::dropbox
