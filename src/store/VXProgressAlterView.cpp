/*
 * Runs the dialog from start to end. The constructor lays out the dimming layer, the box and the
 * two mascot halves. showAnimation fades the screen and starts the download once it has dimmed.
 * When the box ends, the dialog arms a tap-to-close and a delayed close. dismissAnimation slides
 * everything out once, and dismissed drops the subviews and tells the top screen. dismissing_
 * blocks any later request and dismissed_ makes the last step run once, while weak pointers let
 * the dialog be freed while animations or the timer are still pending.
 */
#include "store/VXProgressAlterView.h"

#include "kit/VXBorderButton.h"
#include "kit/VXBundleImage.h"
#include "kit/VXMessageBoxMotion.h"
#include "kit/VXScreenRouter.h"
#include "kit/VXViewController.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "store/VXDownloadPackView.h"
#include "store/VXPackDownloadScreens.h"
#include "store/VXStoreHomeScreen.h"

namespace store {

namespace {

std::shared_ptr<plat::ImageView> mascotHalf(const char* name) {
  auto view = std::make_shared<plat::ImageView>(kit::VXBundleImage::named(name));
  view->setBackgroundColor(plat::Color::clear());
  // The anchor sits at (0.5, 0.8) of the bounds, so the mascot motions pivot there and not at the
  // centre.
  view->layer().setAnchorPoint({0.5, 0.8});
  return view;
}

// The top screen when it is a store screen that hears the dialog.
VXPackDownloadStoreScreen* topStoreScreen() {
  plat::ViewController* top = kit::VXScreenRouter::topScreen();
  // A screen that is not a store screen is ignored even if it implements the listener interface.
  if (!dynamic_cast<VXStoreScreenKind*>(top)) return nullptr;
  return dynamic_cast<VXPackDownloadStoreScreen*>(top);
}

}  // namespace

VXProgressAlterView::VXProgressAlterView(const plat::Rect& frame) : plat::View(frame) {
  setBackgroundColor(plat::Color::clear());
  const plat::Rect all = bounds();
  alphaView_ = std::make_shared<plat::View>(all);
  alphaView_->setBackgroundColor(plat::Color::black());
  alphaView_->setAlpha(0);
  addSubview(alphaView_);

  downloadView_ = std::make_shared<VXDownloadPackView>(plat::Rect(0, 0, kBoxWidth, kBoxHeight));
  downloadView_->setCenter({all.width() / 2, all.height() / 2});
  addSubview(downloadView_);
  downloadView_->cancelBt()->addTarget(this, [this](plat::Control&) { cancelDownloadPack(); },
                                       plat::kControlEventTouchUpInside);

  vexloIconView_ = mascotHalf("msgbox_octopus_front.png");
  const plat::Size mascot = vexloIconView_->frame().size;
  // Example: a 100-point-tall mascot with the box top at y 200 gets y 140, so its bottom 40 points
  // overlap the box's top edge; x is always 10.
  const plat::Rect mascotFrame(10, downloadView_->frame().y() + 40 - mascot.height, mascot.width, mascot.height);
  vexloIconView_->setFrame(mascotFrame);
  addSubview(vexloIconView_);
  vexloBackIconView_ = mascotHalf("msgbox_octopus_behind.png");
  vexloBackIconView_->setFrame(mascotFrame);
  addSubview(vexloBackIconView_);
  // After these two moves the order from the back is dimming layer, back half, box, front half, so
  // the box sits between the two mascot halves.
  sendSubviewToBack(vexloBackIconView_.get());
  sendSubviewToBack(alphaView_.get());
}

VXProgressAlterView::~VXProgressAlterView() {
  // The tap target captures a raw this, so it is removed here, and any pending close is cancelled.
  closeCall_.cancel();
  removeTapGesture();
}

void VXProgressAlterView::setPackIndex(long index) {
  packIndex_ = index;
  if (downloadView_) downloadView_->setPackIndex(index);
}

long VXProgressAlterView::packIndex() const { return packIndex_; }

void VXProgressAlterView::setPacksArray(const std::vector<std::string>& ids) {
  if (downloadView_) downloadView_->setProductPacks(ids);
}

void VXProgressAlterView::setLoadingMessage(const std::string& message) {
  if (downloadView_) downloadView_->waitingLabel()->setText(message);
}

void VXProgressAlterView::showAnimation() {
  // A dialog shows once; after its close its views are gone.
  if (dismissing_ || !downloadView_) return;
  std::weak_ptr<VXProgressAlterView> weakSelf = std::static_pointer_cast<VXProgressAlterView>(shared_from_this());
  // The box tells the dialog of its end while it is still inside it.
  downloadView_->setFinishedHandler([weakSelf](const std::optional<std::string>& message) {
    auto self = weakSelf.lock();
    if (self && self->downloadView_ && self->downloadView_->superview() == self.get())
      self->packDownloadFinished(message);
  });
  // The local copy keeps the dimming view alive for the animation even if dismissed resets the
  // member.
  auto dimming = alphaView_;
  dimming->setAlpha(0);
  plat::View::animate(kFadeDuration, [dimming] { dimming->setAlpha(kDimmedAlpha); }, [weakSelf](bool) {
    auto self = weakSelf.lock();
    // The download starts only after the fade ends and only if no close has begun in the meantime.
    if (self && self->downloadView_ && !self->dismissing_) self->downloadView_->startDownload();
  });
  kit::VXMessageBoxMotion::dropIn(*downloadView_, 20, 20);
  kit::VXMessageBoxMotion::mascotIn(*vexloIconView_);
  kit::VXMessageBoxMotion::mascotIn(*vexloBackIconView_);
}

void VXProgressAlterView::packDownloadFinished(const std::optional<std::string>& message) {
  if (dismissing_) return;
  addTapGesture();
  // An empty or missing message counts as success, and only then is the top store screen asked to
  // refresh the entry's purchase state.
  if (!message || message->empty()) {
    if (auto* screen = topStoreScreen()) screen->changePurchaseStatus(std::nullopt, packIndex_);
  }
  std::weak_ptr<VXProgressAlterView> weakSelf = std::static_pointer_cast<VXProgressAlterView>(shared_from_this());
  // The handle is kept so that dismissAnimation and the destructor can cancel the delayed close.
  closeCall_ = plat::RunLoop::main().performAfter<VXProgressAlterView>(
      kCloseDelay, weakSelf, [](VXProgressAlterView& self) { self.dismissAnimation(); });
}

void VXProgressAlterView::addTapGesture() {
  if (tapGesture_) return;
  auto tap = std::make_shared<plat::TapGestureRecognizer>();
  tap->addTarget(this, [this](plat::GestureRecognizer& g) { handleAlphaViewTap(g); });
  tapGesture_ = tap;
  addGestureRecognizer(tapGesture_);
}

void VXProgressAlterView::removeTapGesture() {
  if (!tapGesture_) return;
  removeGestureRecognizer(tapGesture_.get());
  tapGesture_.reset();
}

void VXProgressAlterView::handleAlphaViewTap(plat::GestureRecognizer& recognizer) {
  if (recognizer.state() != plat::GestureState::Ended || !downloadView_) return;
  const plat::Point p = recognizer.locationInView(this);
  const plat::Rect box = downloadView_->frame();
  // Only the vertical position counts: a tap beside the box but within its height band does not
  // close the dialog.
  if (p.y < box.y() || p.y > box.maxY()) dismissAnimation();
}

void VXProgressAlterView::cancelDownloadPack() {
  // If the box refuses the cancel, the dialog stays up. A missing box, or a close already under
  // way, goes straight to dismissAnimation, which returns at once while closing.
  if (downloadView_ && !dismissing_ && !downloadView_->cancelDownload()) return;
  dismissAnimation();
}

void VXProgressAlterView::makeWay(std::shared_ptr<VXProgressAlterView>& dialog) {
  if (!dialog || !dialog->dismissing_) return;
  dialog->removeFromSuperview();
  dialog.reset();
}

void VXProgressAlterView::dismissAnimation() {
  // One close: the timer, a tap and the cancel button may all ask.
  if (dismissing_) return;
  dismissing_ = true;
  closeCall_.cancel();
  removeTapGesture();
  // Interaction is turned off at once, so no further taps or button presses reach the falling
  // views.
  setUserInteractionEnabled(false);
  if (auto dimming = alphaView_) plat::View::animate(kFadeDuration, [dimming] { dimming->setAlpha(0); });
  const double height = bounds().height();
  std::weak_ptr<VXProgressAlterView> weakSelf = std::static_pointer_cast<VXProgressAlterView>(shared_from_this());
  kit::VXMessageBoxMotion::fallOut(*downloadView_, kit::VXMessageBoxMotion::kMoveMessageboxKey, 20, height,
                                   {0, 0.2, 1.0}, [weakSelf](bool finished) {
                                     // Only the box's slide reports the end, and only when it ran
                                     // to completion.
                                     if (auto self = weakSelf.lock(); self && finished) self->dismissed();
                                   });
  for (const auto& half : {vexloIconView_, vexloBackIconView_})
    kit::VXMessageBoxMotion::fallOut(*half, kit::VXMessageBoxMotion::kMoveIconKey, 20, height, {0, 0.2, 1.0});
}

void VXProgressAlterView::dismissed() {
  if (dismissed_) return;
  dismissed_ = true;
  // Keeps the dialog alive to the end even if removing its subviews or notifying a screen drops
  // its last other owner.
  auto keepAlive = shared_from_this();
  // Taken off the screen before its close ended: a new dialog may be up.
  const bool onScreen = superview() != nullptr;
  for (auto* view : {static_cast<plat::View*>(alphaView_.get()), static_cast<plat::View*>(downloadView_.get()),
                     static_cast<plat::View*>(vexloIconView_.get()),
                     static_cast<plat::View*>(vexloBackIconView_.get())})
    if (view) view->removeFromSuperview();
  alphaView_.reset();
  downloadView_.reset();
  vexloIconView_.reset();
  vexloBackIconView_.reset();
  if (!onScreen) return;
  plat::ViewController* top = kit::VXScreenRouter::topScreen();
  if (dynamic_cast<VXStoreScreenKind*>(top)) {
    if (auto* screen = dynamic_cast<VXPackDownloadStoreScreen*>(top)) screen->packDownloadFinished(std::nullopt);
  } else if (dynamic_cast<VXPackDownloadPickerScreen*>(top)) {
    // A picker screen is sent an empty value, just as a store screen is sent nullopt.
    if (auto* vx = dynamic_cast<kit::VXViewController*>(top)) vx->downloadPackFinished(plat::Value());
  }
}

}  // namespace store
