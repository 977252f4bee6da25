/*
 * Shows a dimming backdrop and a share panel that slides up from below, then slides it back out
 * and passes the chosen tile's index to the share object. `animationShow` builds any missing part
 * and starts the entrance. A tile, the close button or a tap above or below the panel sets
 * `shareIndex_` and starts the exit, which runs once because `dismissing_` blocks later calls.
 * When the exit ends, the completion turns touches back on, tears the overlay down and calls
 * `shareToSocial` if the index is not negative.
 */
#include "share/VXSocialView.h"

#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TimingFunction.h"
#include "platform/ui/Window.h"
#include "share/VXShareObject.h"
#include "share/VXSharePhotoView.h"

namespace share {

namespace {

// How far the panel travels: its own height and 80 points more, out of sight.
constexpr double kPanelTravelExtra = 80;

}  // namespace

VXSocialView::VXSocialView(const plat::Rect& frame, std::shared_ptr<VXShareObject> shareObject)
    : plat::View(frame), shareObject_(std::move(shareObject)) {
  setUserInteractionEnabled(true);
}

// The recogniser targets `this`, so it is taken off before the overlay goes.
VXSocialView::~VXSocialView() { detachTapGesture(); }

void VXSocialView::setWindowInteraction(bool enabled) {
  // With no key window this does nothing.
  if (auto* window = kit::VXCommonClass::keyWindow()) window->setUserInteractionEnabled(enabled);
}

void VXSocialView::detachTapGesture() {
  if (!tapGesture_) return;
  removeGestureRecognizer(tapGesture_.get());
  tapGesture_.reset();
}

// Each part is built only when missing, so a second call reuses it; the icon and close button
// frames are set again on every call.
void VXSocialView::animationShow() {
  const double w = bounds().width(), h = bounds().height();
  if (!alphaView_) {
    alphaView_ = std::make_shared<plat::View>(bounds());
    alphaView_->setBackgroundColor(plat::Color::black());
    alphaView_->setAlpha(0);
    addSubview(alphaView_);
  }
  if (!tapGesture_) {
    tapGesture_ = std::make_shared<plat::TapGestureRecognizer>();
    // The tiles and the close button keep their own taps, as controls do
    // under a tap recogniser on the phone; a tap in the panel's band is
    // ignored below, so only the control acts on it.
    tapGesture_->setCancelsTouchesInView(false);
    // Only finished taps count, located in overlay coordinates so they compare with the panel's
    // frame.
    tapGesture_->addTarget(this, [this](plat::GestureRecognizer& g) {
      if (g.state() == plat::GestureState::Ended) handleAlphaViewTap(g.locationInView(this));
    });
    addGestureRecognizer(tapGesture_);
  }
  if (!shareView_) {
    // The panel is 400 tall with its top 370 above the bottom, so 30 points hang off-screen; with
    // h = 568 it spans y 198 to 598.
    shareView_ = std::make_shared<VXSharePhotoView>(plat::Rect(0, h - 370, 320, 400));
    addSubview(shareView_);
  }
  if (!vexloIconView_) {
    vexloIconView_ = std::make_shared<plat::ImageView>(kit::VXBundleImage::named("msgbox_octopus_front.png"));
    vexloIconView_->setBackgroundColor(plat::Color::clear());
    // Anchoring near the icon's bottom makes the squash keyframes pivot low rather than at its
    // centre.
    vexloIconView_->layer().setAnchorPoint({0.5, 0.8});
    shareView_->addSubview(vexloIconView_);
  }
  // A y of -52 in panel coordinates lifts the icon above the panel's top edge.
  vexloIconView_->setFrame(plat::Rect(0, -52, vexloIconView_->bounds().width(), vexloIconView_->bounds().height()));
  if (!closeBt_) {
    closeBt_ = std::make_shared<kit::VXZoomButton>();
    auto close = kit::VXBundleImage::named("msgbox_close.png");
    closeBt_->setBackgroundImage(close, plat::kControlStateNormal);
    closeBt_->setBackgroundImage(close, plat::kControlStateHighlighted);
    closeBt_->addTarget(this, [this](plat::Control&) { closeShareView(); }, plat::kControlEventTouchUpInside);
    shareView_->addSubview(closeBt_);
  }
  closeBt_->setFrame(plat::Rect(w - 64, -20, 64, 64));
  addShowAnimation();
}

void VXSocialView::addShowAnimation() {
  setWindowInteraction(false);
  // With a 400-point panel, travel is 480: it starts 480 below its resting centre and animates
  // back to `c`.
  const double travel = shareView_->frame().height() + kPanelTravelExtra;
  plat::Point c = shareView_->center();
  shareView_->setCenter({c.x, c.y + travel});
  // Held weakly so the pending completion does not keep the overlay alive; if the overlay is gone,
  // touches are still turned back on.
  std::weak_ptr<plat::View> weak = weak_from_this();
  plat::View::animate(
      0.2, 0, plat::kAnimationOptionCurveEaseOut,
      [this, c] {
        alphaView_->setAlpha(0.6);
        shareView_->setCenter(c);
      },
      [weak](bool) {
        // A choice made meanwhile keeps the window blind until the overlay
        // has gone; giving the touches back here would let a second tile fire.
        auto self = std::static_pointer_cast<VXSocialView>(weak.lock());
        if (!self || !self->dismissing_) setWindowInteraction(true);
      });
  shareView_->addPushInAnimation(0.4, 0.6, shareView_->frame().height());
  auto scale = plat::KeyframeAnimation::make("transform");
  scale->setValues(plat::animationValues<plat::Transform3D>(
      {plat::Transform3D::makeScale(1, 1, 1), plat::Transform3D::makeScale(0.9, 1.1, 1),
       plat::Transform3D::makeScale(1.05, 0.95, 1), plat::Transform3D::makeScale(1, 1, 1)}));
  // The keyframes sit at 40, 60, 80 and 100 percent of 0.4 s, and the fill mode holds scale 1
  // before the first one. The three easing curves cover the three gaps.
  scale->setKeyTimes({0.4, 0.6, 0.8, 1.0});
  scale->setTimingFunctions(std::vector<plat::TimingFunction>(3, plat::TimingFunction::easeOut()));
  scale->setDuration(0.4);
  scale->setFillMode(plat::FillMode::Both);
  scale->setRemovedOnCompletion(true);
  vexloIconView_->layer().addAnimation(scale, kScaleIconKey);
}

void VXSocialView::closeShareView() {
  if (dismissing_) return;
  // -1 means no tile, so the exit's completion skips `shareToSocial`.
  shareIndex_ = -1;
  dismissShareViewAnimation();
}

void VXSocialView::didSelectdIndex(int32_t index) {
  if (dismissing_) return;
  shareIndex_ = index;
  dismissShareViewAnimation();
}

void VXSocialView::handleAlphaViewTap(plat::Point location) {
  if (!shareView_) return;
  const plat::Rect panel = shareView_->frame();
  // Only the vertical band is tested, edges included, so a tap beside the panel within its height
  // does nothing.
  if (location.y < panel.minY() || location.y > panel.maxY()) closeShareView();
}

void VXSocialView::dismissShareViewAnimation() {
  if (!shareView_ || dismissing_) return;
  dismissing_ = true;
  // Detaching first stops further outside taps from reaching `closeShareView` during the exit.
  detachTapGesture();
  setWindowInteraction(false);
  const double travel = shareView_->frame().height() + kPanelTravelExtra;
  const plat::Point c = shareView_->center();
  // The overlay keeps itself alive until the hand-off: the window is all
  // that holds it otherwise, and the hand-off takes it off the window.
  auto self = std::static_pointer_cast<VXSocialView>(shared_from_this());
  plat::View::animate(
      0.2, 0, plat::kAnimationOptionCurveEaseIn,
      [this, c, travel] {
        alphaView_->setAlpha(0);
        shareView_->setCenter({c.x, c.y + travel});
      },
      [self](bool) {
        setWindowInteraction(true);
        self->removeShareView();
        // The index is read and reset before the call, so the overlay no longer holds a choice
        // once it has been handed off.
        const int32_t index = self->shareIndex_;
        self->shareIndex_ = -1;
        if (index >= 0 && self->shareObject_) self->shareObject_->shareToSocial(index);
      });
  shareView_->addPopOutAnimation(0.12, 0, shareView_->frame().height());
}

void VXSocialView::removeShareView() {
  detachTapGesture();
  // Each view leaves its parent and the pointer is dropped; parts never built are skipped.
  auto drop = [](auto& view) {
    if (view) view->removeFromSuperview();
    view.reset();
  };
  drop(alphaView_);
  drop(closeBt_);
  drop(vexloIconView_);
  // The panel goes last, after the icon and close button it contains.
  drop(shareView_);
  removeFromSuperview();
}

}  // namespace share
