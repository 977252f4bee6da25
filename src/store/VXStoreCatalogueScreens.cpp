#include "store/VXStoreCatalogueScreens.h"

#include "kit/VXCommonClass.h"
#include "kit/VXViewController.h"
#include "store/VXStoreHomeScreen.h"
#include "store/detail/StoreScreens.h"

namespace store {

void VXStoreCatalogueScreens::parseStoreXmlFinished(const std::optional<std::string>& message) {
  if (auto* top = dynamic_cast<kit::VXViewController*>(kit::VXCommonClass::topViewController()))
    top->parseStoreXmlFinished(message);
}

void VXStoreCatalogueScreens::showStoreNewMark() {
  if (auto* home = detail::firstScreenInStack<VXStoreHomeScreen>()) home->showStoreNewMark(true);
}

bool VXStoreCatalogueScreens::isReviewingApp() const {
  auto* home = dynamic_cast<VXStoreHomeScreen*>(kit::VXCommonClass::topViewController());
  return home && home->isReviewingApp();
}

bool VXStoreCatalogueScreens::isStoreScreenOnTop() const {
  return dynamic_cast<VXStoreScreenKind*>(kit::VXCommonClass::topViewController()) != nullptr;
}

}  // namespace store
