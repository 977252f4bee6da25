#pragma once
// The shell's access to the store catalogue: registers the store screens
// the catalogue reports to, makes the shared `VXStoreInstance` at start-up,
// installs it as the pose side's catalogue, and forwards the return to the
// foreground and the review catalogue.

#include "store/StoreCatalogService.h"

namespace store {

class VXStoreCatalogService final : public StoreCatalogService {
 public:
  void makeShared() override;
  void applicationWillEnterForeground() override;
  void downloadReviewStore() override;
};

}  // namespace store
