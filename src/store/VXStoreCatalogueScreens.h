#pragma once
// The store screens' side of the catalogue's reports: the end of a load goes
// to the top screen's `parseStoreXmlFinished` hook, the "new" mark to the
// home screen on the navigation stack, and the review and store-on-top
// questions are answered from the top screen. Main thread only.

#include "store/catalog/StoreCatalogueScreens.h"

namespace store {

class VXStoreCatalogueScreens final : public StoreCatalogueScreens {
 public:
  void parseStoreXmlFinished(const std::optional<std::string>& message) override;
  void showStoreNewMark() override;
  bool isReviewingApp() const override;
  bool isStoreScreenOnTop() const override;
};

}  // namespace store
