#pragma once
// The subsystems the shell wires together, each behind its interface. The
// program fills in the implementations that exist; `unwired()` stands in for
// the rest; tests pass recording doubles.

#include <memory>

#include "analytics/AnalyticsService.h"
#include "app/VXMusicPlayer.h"
#include "kit/RateAlertPresenter.h"
#include "kit/RateReachability.h"
#include "camera/CameraScreenService.h"
#include "pose/PackListService.h"
#include "share/ShareProgressService.h"
#include "share/SharingService.h"
#include "store/ImageCacheService.h"
#include "store/ReleaseNotesLookup.h"
#include "store/StoreCatalogService.h"
#include "store/StoreScreenService.h"

namespace app {

// What start-up tells the rating prompt; the program forwards to `RatePrompt`.
class VXRatingService {
 public:
  virtual ~VXRatingService() = default;
  virtual void setAppId(const std::string& appId) = 0;
  virtual void setDaysUntilPrompt(double days) = 0;
  virtual void setUsesUntilPrompt(long uses) = 0;
  virtual void setSignificantEventsUntilPrompt(long events) = 0;
  virtual void setTimeBeforeReminding(double days) = 0;
  virtual void setDebug(bool debug) = 0;
  virtual void appLaunched(bool canPrompt) = 0;
  virtual void appEnteredForeground(bool canPrompt) = 0;
};

struct VXAppServices {
  std::shared_ptr<analytics::AnalyticsService> analytics;
  std::shared_ptr<VXRatingService> rating;
  // The rating prompt's network test and alert; null: never shown.
  std::shared_ptr<kit::RateReachability> rateReachability;
  std::shared_ptr<kit::RateAlertPresenter> ratePresenter;
  std::shared_ptr<store::ImageCacheService> imageCache;
  std::shared_ptr<share::SharingService> sharing;
  std::shared_ptr<share::ShareProgressService> progress;
  std::shared_ptr<pose::PackListService> packList;
  std::shared_ptr<store::StoreCatalogService> storeCatalog;
  std::shared_ptr<store::StoreScreenService> storeScreens;
  std::shared_ptr<camera::CameraScreenService> cameraScreens;
  store::ReleaseNotesLookupFactory releaseNotes;
  VXMusicPlayerFactory musicPlayer;

  // Null stand-ins for every subsystem, and the real rating prompt.
  static VXAppServices unwired();
  // Fills every empty slot with its stand-in.
  VXAppServices& completed();
};

}  // namespace app
