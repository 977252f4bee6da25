#include "store/StoreStage.h"

#include "store/VXStoreCatalogueScreens.h"
#include "store/catalog/VXStoreInstance.h"

namespace storetest {

StoreStage::StoreStage() {
  home = std::make_shared<RecordingHome>();
  nav = std::make_shared<plat::NavigationController>(home);
  previous_ = kit::VXAppDelegateServices::shared();
  kit::VXAppDelegateServices::setShared(this);
  previousScreens_ = store::VXStoreInstance::setScreens(std::make_shared<store::VXStoreCatalogueScreens>());
}

StoreStage::~StoreStage() {
  server.stop();
  store::VXStoreInstance::setScreens(previousScreens_);
  kit::VXAppDelegateServices::setShared(previous_);
}

bool StoreStage::runUntil(const std::function<bool()>& pred, double seconds) {
  return env.loop().runUntil(pred, seconds);
}

void StoreStage::drain() { env.loop().runUntil([] { return false; }, 0.05); }

}  // namespace storetest
