/*
 * Gives the button its press feedback. On touch down it renders a tint image the size of the
 * button, places it above the title and plays the shared scale animation. On end or cancel,
 * release removes both before the base class handles the touch.
 */
#include "kit/VXZoomButton.h"

#include "kit/VXButtonScaleAnimation.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace kit {

VXZoomButton::VXZoomButton(const plat::Rect& frame) : VXButton(frame) {}

plat::View* VXZoomButton::titleView() { return titleLabel().get(); }

void VXZoomButton::touchesBegan(const plat::TouchSet& touches, const plat::Event& event) {
  VXButton::touchesBegan(touches, event);
  const plat::Rect area(0, 0, frame().width(), frame().height());
  plat::GraphicsContext ctx(area.size, plat::Screen::main().scale());
  // Without a background image the clip is empty and the tint invisible.
  if (auto background = backgroundImageForState(plat::kControlStateNormal)) {
    ctx.clipToMask(area, *background);
    ctx.setFillColor(plat::Color(1, 1, 0, 0.3));
    ctx.fillRect(area);
  }
  // A second touch down replaces the earlier tint instead of stacking another on top.
  if (maskView_) maskView_->removeFromSuperview();
  maskView_ = std::make_shared<plat::ImageView>(ctx.makeImage());
  maskView_->setFrame(bounds());
  // Touches pass through the tint to the button beneath it.
  maskView_->setUserInteractionEnabled(false);
  plat::View* anchor = titleView();
  if (anchor && anchor->superview() == this) {
    // Inserted directly above the title view only when that view is a direct subview; otherwise
    // the tint goes on top of all subviews.
    insertSubviewAbove(maskView_, anchor);
  } else {
    addSubview(maskView_);
  }
  layer().addAnimation(makeButtonScaleAnimation(frame().width()), kButtonScaleAnimationKey);
}

void VXZoomButton::release() {
  layer().removeAllAnimations();
  // Sets the scale to 1 explicitly, so the button returns to its rest size whatever state the
  // animation left it in.
  layer().setTransform(plat::Transform3D::makeScale(1, 1, 1));
  if (maskView_) maskView_->removeFromSuperview();
  maskView_.reset();
}

void VXZoomButton::touchesEnded(const plat::TouchSet& touches, const plat::Event& event) {
  release();
  VXButton::touchesEnded(touches, event);
}

void VXZoomButton::touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) {
  release();
  VXButton::touchesCancelled(touches, event);
}

}  // namespace kit
