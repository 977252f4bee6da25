/*
 * Keeps the process-wide store-screen service in a function-local static that starts as the null
 * service. setShared replaces it, and passing null installs a fresh null service, so shared()
 * always has an object to return.
 */
#include "store/StoreScreenService.h"

namespace store {

namespace {
std::shared_ptr<StoreScreenService>& installedStoreScreens() {
  static std::shared_ptr<StoreScreenService> service = std::make_shared<NullStoreScreenService>();
  return service;
}
}  // namespace

StoreScreenService& StoreScreenService::shared() { return *installedStoreScreens(); }

void StoreScreenService::setShared(std::shared_ptr<StoreScreenService> service) {
  installedStoreScreens() = service ? std::move(service) : std::make_shared<NullStoreScreenService>();
}

}  // namespace store
