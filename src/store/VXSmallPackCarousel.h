#pragma once
// The store screen's row of small pack boxes while a pack is open: the
// centred box shows its open picture and the screen shows that pack's
// cards; tapping the centred box closes the pack, and the boxes grow back
// towards the big row. Main thread only.

#include <memory>

#include "store/VXPackCarousel.h"

namespace store {

class VXSmallBoxView;

class VXSmallPackCarousel : public VXPackCarousel {
 public:
  static constexpr double kItemWidth = 120;
  static constexpr double kNeighbourShift = 80;

  // Reports to `owner` from the start (filling the carousel already reports).
  static std::shared_ptr<VXSmallPackCarousel> create(const plat::Rect& frame, std::weak_ptr<VXPackCarouselOwner> owner = {});
  explicit VXSmallPackCarousel(const plat::Rect& frame);

  // The item whose open picture is showing; -1 at start.
  long perPackIndex() const { return perPackIndex_; }
  // Title, action, open box and cards of the centred entry, once per entry.
  void changeIndex() override;
  void showPackImageList();
  void openCurPack();
  void closeBox();
  void moveToBigBoxAnimation(double dy);

  std::shared_ptr<plat::View> viewForItemAtIndex(kit::Carousel&, int index) override;
  std::optional<double> carouselItemWidth(kit::Carousel&) override { return kItemWidth; }
  void didSelectItemAtIndex(kit::Carousel&, int index) override;
  void animationDidStop(plat::Animation& animation, bool finished) override;

 private:
  std::shared_ptr<VXSmallBoxView> boxAt(long index) const;
  // Back to the closed picture, in front, without animations.
  static void showClosedBox(VXSmallBoxView& box);
  long perPackIndex_ = -1;
};

}  // namespace store
