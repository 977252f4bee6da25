/*
 * Runs the iris as two 0.25 s half-animations: fade-in shrinks and turns the star from 8× while
 * the bars close onto its frame, fade-out grows it back and parks the bars. Both disable input on
 * the superview for the run and then hand `target` to the router's top screen.
 */
#include "kit/VXFadeAniView.h"

#include <cmath>

#include "kit/VXScreenRouter.h"
#include "kit/VXViewController.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/ui/ImageView.h"

namespace kit {

VXFadeAniView::VXFadeAniView(const plat::Rect& frame) : plat::View(frame) {
  setBackgroundColor(plat::Color::clear());
  maskImageView_ = std::make_shared<plat::ImageView>(plat::imageNamed("star.png"));
  maskImageView_->setFrame(plat::Rect());
  addSubview(maskImageView_);
  for (auto& bar : bars_) {
    bar = std::make_shared<plat::View>(plat::Rect());
    bar->setBackgroundColor(barColor());
    addSubview(bar);
  }
  // The star is above the bars, so the bars' overlap with its frame is hidden.
  bringSubviewToFront(maskImageView_.get());
}

VXFadeAniView::~VXFadeAniView() = default;

std::array<plat::Rect, 4> VXFadeAniView::parkedBarFrames(plat::Size size, double p) {
  const double w = size.width, h = size.height;
  // Bars are 2000 long and centred on the window: 320 × 568 gives bx 840, ay 716.
  const double bx = (kBarLength - w) / 2, ay = (kBarLength - h) / 2;
  // Park 240 on 320 × 568: up (−840, −476, 2000, 0), down (−840, 1044, 2000, 240), left x −600,
  // right x 920, all outside the window.
  return {plat::Rect(-bx, p - ay, kBarLength, 0), plat::Rect(-bx, ay + h - p, kBarLength, p),
          plat::Rect(p - bx, -ay, 0, kBarLength), plat::Rect(bx + w - p, -ay, 0, kBarLength)};
}

std::array<plat::Rect, 4> VXFadeAniView::closedBarFrames(plat::Size size, const plat::Rect& m) {
  const double w = size.width, h = size.height;
  const double bottom = m.y() + m.height(), right = m.x() + m.width();
  // Each bar reaches 10 points into the star's frame: star (100, 224, 120, 120) on 320 × 568 gives
  // up height 234, down from y 334, left width 110, right from x 210.
  return {plat::Rect(0, 0, w, m.y() + kOverlap), plat::Rect(0, bottom - kOverlap, w, h - bottom + kOverlap),
          plat::Rect(0, m.y(), m.x() + kOverlap, m.height()), plat::Rect(right - kOverlap, m.y(), w - right + kOverlap, m.height())};
}

void VXFadeAniView::setBarFrames(const std::array<plat::Rect, 4>& frames) {
  for (size_t i = 0; i < bars_.size(); ++i) bars_[i]->setFrame(frames[i]);
}

void VXFadeAniView::setWindowInteraction(bool enabled) {
  if (plat::View* window = superview()) window->setUserInteractionEnabled(enabled);
}

void VXFadeAniView::showFadeInAnimation(const std::shared_ptr<plat::ViewController>& target) {
  setWindowInteraction(false);
  const plat::Size size = bounds().size;
  // Identity first, so the 230-point frame is set on the unscaled star.
  maskImageView_->setTransform(plat::AffineTransform::identity());
  maskImageView_->setFrame(plat::Rect(0, 0, kStarSize, kStarSize));
  maskImageView_->layer().setAnchorPoint({0.5, 0.5});
  maskImageView_->setCenter({frame().width() / 2, frame().height() / 2});
  maskImageView_->setTransform(plat::AffineTransform::scaling(kOpenScale, kOpenScale));
  setBarFrames(parkedBarFrames(size, kParkBeforeClose));

  std::weak_ptr<VXFadeAniView> weakSelf = std::static_pointer_cast<VXFadeAniView>(shared_from_this());
  plat::View::animate(
      kDuration,
      [this, size] {
        maskImageView_->setTransform(
            plat::AffineTransform::scaling(kClosedScale, kClosedScale).rotated(M_PI / 2));
        // Read after the new transform, so the bars close on the 120-point frame, which a quarter
        // turn leaves unchanged.
        setBarFrames(closedBarFrames(size, maskImageView_->frame()));
      },
      [weakSelf, target](bool) {
        // Weak, as the overlay may be gone; the next step goes to the top screen, not to `target`.
        if (auto self = weakSelf.lock()) self->setWindowInteraction(true);
        if (VXViewController* top = VXScreenRouter::topScreenAs<VXViewController>()) top->fadeInAnimationFinshed(target);
      });
}

void VXFadeAniView::showFadeOutAnimation(const std::shared_ptr<plat::ViewController>& target) {
  setWindowInteraction(false);
  const plat::Size size = bounds().size;
  std::weak_ptr<VXFadeAniView> weakSelf = std::static_pointer_cast<VXFadeAniView>(shared_from_this());
  plat::View::animate(
      kDuration,
      [this, size] {
        maskImageView_->setTransform(plat::AffineTransform::scaling(kOpenScale, kOpenScale));
        setBarFrames(parkedBarFrames(size, kParkAfterOpen));
      },
      [weakSelf, target](bool) {
        if (auto self = weakSelf.lock()) self->setWindowInteraction(true);
        if (VXViewController* top = VXScreenRouter::topScreenAs<VXViewController>()) top->fadeOutAnimationFinshed(target);
      });
}

}  // namespace kit
