#pragma once
// The store's screens for the shell: a new store screen, which shows an open
// pack's cards in a card carousel made by the factory the shell hands in.

#include "store/StoreScreenService.h"
#include "store/VXStoreCardCarousel.h"

namespace store {

class VXStoreScreens final : public StoreScreenService {
 public:
  explicit VXStoreScreens(VXStoreCardCarouselFactory cardCarousels) : cardCarousels_(std::move(cardCarousels)) {}
  std::shared_ptr<plat::ViewController> makeStoreScreen() override;

 private:
  VXStoreCardCarouselFactory cardCarousels_;
};

}  // namespace store
