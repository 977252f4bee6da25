/*
 * Makes each new store screen around the card carousel factory held since construction.
 */
#include "store/VXStoreScreens.h"

#include "store/VXStoreViewController.h"

namespace store {

std::shared_ptr<plat::ViewController> VXStoreScreens::makeStoreScreen() {
  return std::make_shared<VXStoreViewController>(cardCarousels_);
}

}  // namespace store
