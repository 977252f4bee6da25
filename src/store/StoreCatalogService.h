#pragma once
// What the application shell needs of the store catalogue singleton: its
// creation at start-up (which schedules the first catalogue load), the
// refresh on return to the foreground and the review catalogue that the home
// screen's long press fetches. The catalogue reports the end of a load to the
// top screen through the store screens registered at its creation.

namespace store {

class StoreCatalogService {
 public:
  virtual ~StoreCatalogService() = default;
  // Makes the process-wide catalogue (its `sharedInstance`).
  virtual void makeShared() = 0;
  // Downloads the catalogue again when the last download is a day old.
  virtual void applicationWillEnterForeground() = 0;
  // Downloads and parses the review catalogue.
  virtual void downloadReviewStore() = 0;
};

// Stands in while no store catalogue is wired in.
class NullStoreCatalogService final : public StoreCatalogService {
 public:
  void makeShared() override {}
  void applicationWillEnterForeground() override {}
  void downloadReviewStore() override {}
};

}  // namespace store
