#include "store/VXStoreCatalogService.h"

#include "pose/packs/StoreCatalogue.h"
#include "store/VXStoreInstance.h"

namespace store {

void VXStoreCatalogService::makeShared() { pose::StoreCatalogue::setShared(VXStoreInstance::sharedInstance()); }

void VXStoreCatalogService::applicationWillEnterForeground() {
  VXStoreInstance::sharedInstance()->applicationWillEnterForeground();
}

void VXStoreCatalogService::downloadReviewStore() { VXStoreInstance::sharedInstance()->downloadReviewStore(); }

}  // namespace store
