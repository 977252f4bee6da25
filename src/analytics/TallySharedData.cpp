/*
 * Keeps the client's app-cloud user id in the standard user defaults under a fixed key, through
 * one shared instance that holds no state of its own.
 */
#include "analytics/TallySharedData.h"

#include "platform/store/UserDefaults.h"

namespace analytics {

TallySharedData& TallySharedData::instance() {
  // A function-local static is built once on first use, and that first use is thread-safe.
  static TallySharedData shared;
  return shared;
}

void TallySharedData::storeAppCloudUserID(const std::optional<std::string>& id) {
  auto& defaults = plat::UserDefaults::standard();
  if (id && !id->empty()) {
    defaults.setObject(*id, kAppCloudUserIdKey);
  } else {
    defaults.removeObjectForKey(kAppCloudUserIdKey);
  }
}

std::optional<std::string> TallySharedData::storedAppCloudUserID() const {
  plat::Value v = plat::UserDefaults::standard().objectForKey(kAppCloudUserIdKey);
  // A missing value, or one stored as something other than a string, reads as none.
  if (!v.isString()) return std::nullopt;
  return v.asString();
}

}  // namespace analytics
