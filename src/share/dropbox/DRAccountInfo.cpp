/*
 * Builds an account from the service's dictionary, reading each text field as a string or empty.
 * It keeps that dictionary as `original_`, the only thing `encode` writes. `decode` accepts that
 * form or an older archive of separate fields, which it rebuilds into a service-shaped dictionary
 * for the same constructor.
 */
#include "share/dropbox/DRAccountInfo.h"

#include <charconv>

namespace share::dropbox {
namespace {
std::string accountText(const plat::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it != d.end() && it->second.isString() ? it->second.asString() : std::string();
}
}  // namespace

DRAccountInfo::DRAccountInfo(const plat::Dictionary& d)
    : country_(accountText(d, "country")),
      displayName_(accountText(d, "display_name")),
      referralLink_(accountText(d, "referral_link")),
      original_(d) {
  auto uid = d.find("uid");
  // A numeric uid becomes decimal text; with no uid, the user id stays empty.
  if (uid != d.end()) userId_ = uid->second.isString() ? uid->second.asString() : std::to_string(uid->second.asInt());
  auto quota = d.find("quota_info");
  if (quota != d.end() && quota->second.isDictionary()) quota_ = DRQuota(quota->second.asDictionary());
}

DRAccountInfo DRAccountInfo::decode(const plat::Dictionary& a) {
  auto original = a.find("original");
  if (original != a.end() && original->second.isDictionary()) return DRAccountInfo(original->second.asDictionary());
  plat::Dictionary d{{"country", accountText(a, "country")},
                     {"display_name", accountText(a, "displayName")},
                     {"referral_link", accountText(a, "referralLink")}};
  std::string userId = accountText(a, "userId");
  long long uid = 0;
  // Text that does not parse leaves uid 0, so "abc" archives as user id "0", while "123"
  // round-trips as "123".
  std::from_chars(userId.data(), userId.data() + userId.size(), uid);
  d["uid"] = uid;
  auto quota = a.find("quota");
  if (quota != a.end() && quota->second.isDictionary()) {
    DRQuota q = DRQuota::decode(quota->second.asDictionary());
    // The quota is rewritten under the service's key names so the constructor's `DRQuota` reads it
    // as it would a live reply.
    d["quota_info"] = plat::Dictionary{{"normal", static_cast<long long>(q.normalConsumedBytes())},
                                       {"shared", static_cast<long long>(q.sharedConsumedBytes())},
                                       {"quota", static_cast<long long>(q.totalBytes())}};
  }
  if (a.count("email")) d["email"] = a.at("email");
  return DRAccountInfo(d);
}

}  // namespace share::dropbox
