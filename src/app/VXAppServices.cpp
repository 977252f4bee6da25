/*
 * Supplies defaults for the shell's subsystem slots. completed() fills only the empty slots, so
 * any implementation the program already set is kept, and unwired() is a default-constructed set
 * run through it.
 */
#include "app/VXAppServices.h"

#include "app/RateSystemPresenter.h"
#include "app/VXPlatformMusicPlayer.h"
#include "app/VXRatePromptService.h"
#include "app/VXRateReachability.h"
#include "platform/net/ReachabilitySource.h"

namespace app {

VXAppServices VXAppServices::unwired() {
  VXAppServices s;
  s.completed();
  return s;
}

// Returns itself, so a set can be filled in and completed in one expression.
VXAppServices& VXAppServices::completed() {
  if (!analytics) analytics = std::make_shared<analytics::NullAnalyticsService>();
  if (!rating) rating = std::make_shared<VXRatePromptService>();
  // The music slot takes the platform player factory, not a player object.
  if (!musicPlayer) musicPlayer = makePlatformMusicPlayer;
  if (!ratePresenter) ratePresenter = std::make_shared<RateSystemPresenter>();
  // The default reachability is built on the system's reachability source.
  if (!rateReachability) rateReachability = std::make_shared<VXRateReachability>(plat::ReachabilitySource::system());
  if (!imageCache) imageCache = std::make_shared<store::NullImageCacheService>();
  if (!sharing) sharing = std::make_shared<share::NullSharingService>();
  if (!progress) progress = std::make_shared<share::NullShareProgressService>();
  if (!packList) packList = std::make_shared<pose::NullPackListService>();
  if (!storeCatalog) storeCatalog = std::make_shared<store::NullStoreCatalogService>();
  if (!storeScreens) storeScreens = std::make_shared<store::NullStoreScreenService>();
  if (!cameraScreens) cameraScreens = std::make_shared<camera::NullCameraScreenService>();
  return *this;
}

}  // namespace app
