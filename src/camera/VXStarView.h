#pragma once
// The row of three starfish above the photo on the result screen: they drop
// in one after another turning upright, and fly out turning away when the
// user leaves the result. Main thread.
#include <array>
#include <memory>

#include "platform/ui/View.h"

namespace plat {
class ImageView;
}

namespace camera {

class VXStarView : public plat::View {
 public:
  explicit VXStarView(const plat::Rect& frame);

  // Animates the first min(count, 3) stars in and hides the rest.
  void showStarAnimation(int count);
  void hideStarAnimation();
  void showScoreAnimation(plat::View& star, int index);
  void hideScoreAnimation(plat::View& star, int index);

  // Made on first use, bottom-aligned with the view's frame.
  const std::shared_ptr<plat::ImageView>& starImageView(int index);

 private:
  std::array<std::shared_ptr<plat::ImageView>, 3> stars_;
};

}  // namespace camera
