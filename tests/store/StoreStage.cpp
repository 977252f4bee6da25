#include "store/StoreStage.h"

#include <filesystem>

#include "net/Reachability.h"
#include "platform/store/AtomicFile.h"
#include "store/VXStoreCatalogueScreens.h"
#include "store/catalog/VXStoreInstance.h"

namespace storetest {

std::map<std::string, std::string> filesBelow(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(folder))
    files[fs::relative(item.path(), folder).string()] =
        item.is_regular_file() ? plat::readFile(item.path().string()).value_or("<unreadable>") : "<folder>";
  return files;
}

StoreStage::StoreStage() {
  home = std::make_shared<RecordingHome>();
  nav = std::make_shared<plat::NavigationController>(home);
  previous_ = kit::VXAppDelegateServices::shared();
  kit::VXAppDelegateServices::setShared(this);
  previousScreens_ = store::VXStoreInstance::setScreens(std::make_shared<store::VXStoreCatalogueScreens>());
  setNetworkUp(true);
  previousReachability_ = net::Reachability::setSharedReachability(std::make_shared<net::Reachability>(reachability_));
}

StoreStage::~StoreStage() {
  server.stop();
  store::VXStoreInstance::setScreens(previousScreens_);
  kit::VXAppDelegateServices::setShared(previous_);
  net::Reachability::setSharedReachability(previousReachability_);
}

void StoreStage::setNetworkUp(bool up) { reachability_->setDefaultFlags(up ? uint32_t(plat::kReachabilityReachable) : 0u); }

bool StoreStage::runUntil(const std::function<bool()>& pred, double seconds) {
  return env.loop().runUntil(pred, seconds);
}

void StoreStage::drain() { env.loop().runUntil([] { return false; }, 0.05); }

}  // namespace storetest
