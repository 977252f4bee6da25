/*
 * Implements the store button's "new" badge and its hidden long press. Asking for the badge image
 * also creates the label and gives it the same frame; hiding removes and drops both, so the next
 * show rebuilds them. Each touch start schedules a one-shot main-loop timer. If the timer fires
 * before the touch ends or is cancelled, the long-press flag is set and the home screen, when it
 * is on top, enters the review store. The touch end that follows then closes tracking as a cancel.
 */
#include "store/VXStoreButton.h"

#include "kit/OutlineLabel.h"
#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXScreenRouter.h"
#include "platform/core/RunLoop.h"
#include "platform/store/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TimingFunction.h"
#include "platform/ui/ViewController.h"
#include "store/VXPackBoxView.h"
#include "store/VXStoreHomeScreen.h"

namespace store {

VXStoreButton::VXStoreButton(const plat::Rect& frame) : kit::VXBorderButton(frame) { setUserInteractionEnabled(true); }

// The pending timer is invalidated so it cannot fire for a destroyed button.
VXStoreButton::~VXStoreButton() { dropTimer(); }

const std::shared_ptr<plat::ImageView>& VXStoreButton::newImageView() {
  if (!newImageView_) {
    newImageView_ = std::make_shared<plat::ImageView>(kit::VXBundleImage::named("home_store_new_btn_bg.png"));
    const plat::Size size = newImageView_->frame().size;
    // The badge is centred on a point 10 in from the right edge and 10 down from the top. Example:
    // width 300 and a 40×30 badge give x = 270, y = −5, overhanging the corner.
    newImageView_->setFrame(
        plat::Rect(bounds().width() - size.width / 2 - 10, 10 - size.height / 2, size.width, size.height));
    addSubview(newImageView_);
    newLable()->setFrame(newImageView_->frame());
  }
  return newImageView_;
}

const std::shared_ptr<kit::OutlineLabel>& VXStoreButton::newLable() {
  if (!newLable_) {
    newLable_ = std::make_shared<kit::OutlineLabel>();
    newLable_->setText(plat::Bundle::main().localizedString("new"));
    newLable_->setBackgroundColor(plat::Color::clear());
    newLable_->setTextColor(plat::Color::white());
    newLable_->setFont(kit::VXCommonClass::getFontWithSize(24));
    newLable_->setNumberOfLines(1);
    newLable_->setLineBreakMode(plat::LineBreakMode::TruncateTail);
    newLable_->setTextAlignment(plat::TextAlignment::Center);
    newLable_->setStrokeColor(plat::Color::black());
    newLable_->setStrokeSize(kit::VXCommonClass::getBorderThickness(1.2));
    newLable_->setUserInteractionEnabled(false);
    addSubview(newLable_);
  }
  return newLable_;
}

void VXStoreButton::showNewMark(bool show, bool animated) {
  if (!show) {
    if (newImageView_) newImageView_->removeFromSuperview();
    if (newLable_) newLable_->removeFromSuperview();
    // Dropping the views means showNewMark(true) rebuilds the badge from scratch.
    newImageView_.reset();
    newLable_.reset();
    return;
  }
  auto badge = newImageView();
  badge->setHidden(false);
  newLable()->setHidden(false);
  if (!animated) return;
  // Only animated shows pulse, under kBadgePulseKey.
  VXPackBoxView::pulse(*badge, plat::TimingFunction::easeInEaseOut(), kBadgePulseKey);
}

void VXStoreButton::dropTimer() {
  if (longPressTimer_) longPressTimer_->invalidate();
  longPressTimer_.reset();
}

void VXStoreButton::touchesBegan(const plat::TouchSet& touches, const plat::Event& event) {
  kit::VXBorderButton::touchesBegan(touches, event);
  // Any earlier timer is dropped, so at most one is pending per touch.
  dropTimer();
  std::weak_ptr<plat::View> weakSelf = shared_from_this();
  // The timer holds only a weak reference, so it never keeps the button alive.
  longPressTimer_ = plat::RunLoop::main().scheduleTimer(kLongPressDelay, false, [weakSelf](plat::Timer&) {
    if (auto self = std::static_pointer_cast<VXStoreButton>(weakSelf.lock())) self->longPressCallback();
  });
}

void VXStoreButton::touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) {
  kit::VXBorderButton::touchesCancelled(touches, event);
  dropTimer();
}

void VXStoreButton::touchesEnded(const plat::TouchSet& touches, const plat::Event& event) {
  if (isLongPress_) {
    // The press has done its work: the control ends its tracking as for a
    // cancelled touch, with no sound and no action.
    kit::VXBorderButton::touchesCancelled(touches, event);
  } else {
    kit::VXBorderButton::touchesEnded(touches, event);
  }
  dropTimer();
  // The flag is cleared after every touch end, so the next press starts as a normal tap.
  isLongPress_ = false;
}

void VXStoreButton::longPressCallback() {
  // Once the touch has ended or been cancelled, the timer is gone and a late call does nothing.
  if (!longPressTimer_) return;
  isLongPress_ = true;
  // The timer is dropped before the review entry, so a second call returns at the check above.
  dropTimer();
  release();
  auto* home = kit::VXScreenRouter::topScreenAs<VXStoreHomeScreen>();
  if (home) home->entryStoreReview();
}

}  // namespace store
