/*
 * Wires the store catalogue into the program. makeShared registers the screens object before
 * fetching the shared instance and handing it to the pose side. The other two calls forward to
 * that instance.
 */
#include "store/VXStoreCatalogService.h"

#include <memory>

#include "pose/packs/StoreCatalogue.h"
#include "store/VXStoreCatalogueScreens.h"
#include "store/catalog/VXStoreInstance.h"

namespace store {

void VXStoreCatalogService::makeShared() {
  VXStoreInstance::setScreens(std::make_shared<VXStoreCatalogueScreens>());
  pose::StoreCatalogue::setShared(VXStoreInstance::sharedInstance());
}

void VXStoreCatalogService::applicationWillEnterForeground() {
  VXStoreInstance::sharedInstance()->applicationWillEnterForeground();
}

void VXStoreCatalogService::downloadReviewStore() { VXStoreInstance::sharedInstance()->downloadReviewStore(); }

}  // namespace store
