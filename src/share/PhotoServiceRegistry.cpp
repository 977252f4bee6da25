/*
 * Keeps the registered services in the order they were added and maps a callback URL to the first
 * service owning a prefix that begins it. add asserts that no two services share a target or
 * overlapping prefixes.
 */
#include "share/PhotoServiceRegistry.h"

#include "platform/core/Assert.h"
#include "share/PhotoService.h"

namespace share {

void PhotoServiceRegistry::add(std::shared_ptr<PhotoService> service) {
  VX_ASSERT(service != nullptr, "PhotoServiceRegistry::add: a service is required");
  for (const auto& prefix : service->callbackPrefixes())
    VX_ASSERT(!prefix.empty(), "PhotoServiceRegistry::add: an empty callback prefix");
  for (const auto& known : services_) {
    VX_ASSERT(known->target() != service->target(), "PhotoServiceRegistry::add: a second service for one target");
    for (const auto& prefix : service->callbackPrefixes()) {
      for (const auto& taken : known->callbackPrefixes())
        VX_ASSERT(prefix.rfind(taken, 0) != 0 && taken.rfind(prefix, 0) != 0,
                  "PhotoServiceRegistry::add: a callback prefix another service takes");
    }
  }
  services_.push_back(std::move(service));
}

PhotoService* PhotoServiceRegistry::serviceForURL(const std::string& url) const {
  // Services are tried in the order they were added, and the first matching prefix wins; the match
  // is case-sensitive.
  for (const auto& service : services_)
    for (const auto& prefix : service->callbackPrefixes())
      if (url.rfind(prefix, 0) == 0) return service.get();
  return nullptr;
}

}  // namespace share
