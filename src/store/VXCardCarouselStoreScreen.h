#pragma once
// What the card carousel calls on the store screen when that screen is on
// top: the store screen implements this beside its base screen class.
// Main thread only.

#include <optional>
#include <string>

class VXCardCarouselStoreScreen {
 public:
  virtual ~VXCardCarouselStoreScreen() = default;
  // The card counter ("%d / %d"), or nothing to clear it.
  virtual void changePackIndex(const std::optional<std::string>& counter) = 0;
  // Acts on the selected pack as the screen's main button does.
  virtual void selectPackCard() = 0;
  // The cards have flown into the pack box.
  virtual void flyToBoxFinishedAnimation() = 0;
};
