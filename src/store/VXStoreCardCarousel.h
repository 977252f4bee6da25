#pragma once
// What the store screen needs of the card carousel that shows an open
// pack's cards. The carousel lives in the pose picker, a floor above the
// store; the shell hands the store screens a factory that makes one. Main
// thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Geometry.h"

namespace plat {
class View;
}

namespace store {

class VXStoreCardCarousel {
 public:
  virtual ~VXStoreCardCarousel() = default;
  // The carousel as a view of the screen.
  virtual std::shared_ptr<plat::View> carouselView() = 0;
  // Vertical offset added to the target of the flight into the pack box.
  virtual void setMoveOffset(double offset) = 0;
  // Stores the catalogue index and reads that entry's cards.
  virtual void setPackIndex(long index) = 0;
  // The cards fly into the pack box and the store screen then hears
  // `flyToBoxFinishedAnimation`; false (and no report) when no card flies.
  virtual bool cardsFlyToBox() = 0;
  // A pack document's report (nothing or empty on success).
  virtual void loadCardFinished(const std::optional<std::string>& error) = 0;
  virtual void cancelImageLoading() = 0;
};

using VXStoreCardCarouselFactory = std::function<std::shared_ptr<VXStoreCardCarousel>(const plat::Rect& frame)>;

}  // namespace store
