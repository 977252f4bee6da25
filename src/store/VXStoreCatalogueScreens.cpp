/*
 * Routes the catalogue's reports through the screen router. Load results and questions go to the
 * top screen, while the "new" mark goes to the first home screen in the navigation stack.
 */
#include "store/VXStoreCatalogueScreens.h"

#include "kit/VXScreenRouter.h"
#include "kit/VXViewController.h"
#include "store/VXStoreHomeScreen.h"

namespace store {

void VXStoreCatalogueScreens::parseStoreXmlFinished(const std::optional<std::string>& message) {
  // If the top screen is not a VXViewController, the report is dropped.
  if (auto* top = kit::VXScreenRouter::topScreenAs<kit::VXViewController>())
    top->parseStoreXmlFinished(message);
}

void VXStoreCatalogueScreens::showStoreNewMark() {
  if (auto* home = kit::VXScreenRouter::firstScreenInStack<VXStoreHomeScreen>()) home->showStoreNewMark(true);
}

bool VXStoreCatalogueScreens::isReviewingApp() const {
  auto* home = kit::VXScreenRouter::topScreenAs<VXStoreHomeScreen>();
  // The answer is false whenever the home screen is not the top screen.
  return home && home->isReviewingApp();
}

bool VXStoreCatalogueScreens::isStoreScreenOnTop() const {
  // A store screen is recognised by its VXStoreScreenKind marker base.
  return kit::VXScreenRouter::topScreenAs<VXStoreScreenKind>() != nullptr;
}

}  // namespace store
