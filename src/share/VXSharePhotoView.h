#pragma once
// The share panel: the picture-framed box with the title "Share to" and a 3
// by 3 grid of share tiles, one per target (tag 10000 + index). The share
// overlay slides its tiles in and out with the two staggered animations
// below. Main thread only.

#include <memory>

#include "platform/gfx/Color.h"
#include "platform/ui/ImageView.h"

namespace plat {
class Label;
}

namespace share {

class VXSharePhotoView : public plat::ImageView {
 public:
  static constexpr long kTileTagBase = 10000;
  // Keys of each tile's two animations.
  static constexpr const char* kMoveKey = "Move Share Button";
  static constexpr const char* kOpacityKey = "Share opacity";

  // The overlay gives it 320 by 400 points.
  explicit VXSharePhotoView(const plat::Rect& frame);

  // The brown of the title and the captions.
  static plat::Color textColor();

  // Tiles fly in from `offset` below, staggered by duration / 12 each; the
  // delay argument takes no part.
  void addPushInAnimation(double duration, double delay, double offset);
  // Tiles fly out from the last to the first, staggered by duration × 0.12.
  void addPopOutAnimation(double duration, double delay, double offset);
  static void addViewPushAnimation(plat::View& tile, double duration, double delay, double offset);
  static void addViewPopAnimation(plat::View& tile, double duration, double delay, double offset);

  const std::shared_ptr<plat::Label>& titleLabel() const { return titleLabel_; }

 private:
  std::shared_ptr<plat::Label> titleLabel_;
};

}  // namespace share
