/*
 * Builds and runs the modal alert. `create` fills a lazily made message box and wires its close
 * button; `show` puts a tagged dimming view and the alert on the key window, places the mascot
 * halves against the box's top edge and starts the drop-in. Buttons, the close button, outside
 * taps and the timer all lead to `closeMessageBox`, whose fall-out animations report to the alert
 * itself. The first finished report runs `removeMySelf` and only then tells the delegate;
 * `closing_` and `closed_` keep each close to one run.
 */
#include "kit/VXCustomAlterView.h"

#include "kit/VXBorderButton.h"
#include "kit/VXCommonClass.h"
#include "kit/VXCustomAlterViewDelegate.h"
#include "kit/VXMessageBoxView.h"
#include "kit/VXZoomButton.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {

constexpr const char* kMoveMessageboxKey = "Move Messagebox";
constexpr const char* kMoveIconKey = "Move Icon";
constexpr const char* kScaleIconKey = "Scale Icon";

// Keyframe animation of a layer's position; fill mode Both keeps the view at its first value until
// a key time list that starts after 0 reaches it.
std::shared_ptr<plat::KeyframeAnimation> positionAnimation(std::vector<plat::AnimationValue> values,
                                                           std::vector<double> keyTimes,
                                                           plat::TimingFunction timing, double duration) {
  auto a = plat::KeyframeAnimation::make("position");
  a->setValues(std::move(values));
  a->setKeyTimes(std::move(keyTimes));
  a->setTimingFunction(timing);
  a->setDuration(duration);
  a->setFillMode(plat::FillMode::Both);
  return a;
}

// Anchored at (0.5, 0.8), so the squash-and-stretch in `addPushInAnimation` pivots near the
// image's bottom rather than its middle.
std::shared_ptr<plat::ImageView> mascotView(const char* name) {
  auto view = std::make_shared<plat::ImageView>(plat::imageNamed(name));
  view->setBackgroundColor(plat::Color::clear());
  view->layer().setAnchorPoint({0.5, 0.8});
  return view;
}

}  // namespace

std::shared_ptr<VXCustomAlterView> VXCustomAlterView::create(const std::string& title, const std::string& message,
                                                             bool isClose,
                                                             std::weak_ptr<VXCustomAlterViewDelegate> delegate) {
  // The constructor removes a leftover dimming view here, which lets this alert's `show` pass its
  // one-alert check.
  auto alert = std::make_shared<VXCustomAlterView>(plat::Rect());
  auto* raw = alert.get();
  raw->messageBox()->setTitle(title);
  raw->messageBox()->setMessage(message);
  raw->delegate_ = std::move(delegate);
  if (isClose) {
    raw->messageBox()->addCloseButton();
    raw->messageBox()->closeBt()->addTarget(raw, [raw](plat::Control&) { raw->closeBtAction(); },
                                            plat::kControlEventTouchUpInside);
  }
  return alert;
}

VXCustomAlterView::VXCustomAlterView(const plat::Rect& frame) : plat::View(frame) {
  // Only the old alert's dimming view goes; its own view stays on the window.
  if (plat::Window* window = VXCommonClass::keyWindow()) {
    if (plat::View* dimming = window->viewWithTag(kAlphaViewTag)) dimming->removeFromSuperview();
  }
}

VXCustomAlterView::~VXCustomAlterView() {
  // The window holds the tap recognizer, whose handler points at this alert, so it is detached
  // before the object goes.
  autoClose_.cancel();
  removeTapGesture();
  if (alphaView_) alphaView_->removeFromSuperview();
}

const std::shared_ptr<VXMessageBoxView>& VXCustomAlterView::messageBox() {
  if (!messageBox_) {
    messageBox_ = std::make_shared<VXMessageBoxView>(plat::Rect());
    // Any call, even from a getter, creates and adds the box; after `removeMySelf` resets it, a
    // later call makes a fresh one.
    addSubview(messageBox_);
  }
  return messageBox_;
}

const std::shared_ptr<plat::ImageView>& VXCustomAlterView::vexloIconView() {
  if (!vexloIconView_) {
    vexloIconView_ = mascotView("msgbox_octopus_front.png");
    addSubview(vexloIconView_);
  }
  return vexloIconView_;
}

const std::shared_ptr<plat::ImageView>& VXCustomAlterView::vexloBackIconView() {
  if (!vexloBackIconView_) {
    vexloBackIconView_ = mascotView("msgbox_octopus_behind.png");
    addSubview(vexloBackIconView_);
  }
  return vexloBackIconView_;
}

void VXCustomAlterView::addButtonWithTitle1(const std::string& title) {
  messageBox()->setButtonTtitle1(title);
  // Drops this alert's earlier touch-up target, so calling the method again leaves one handler on
  // the button.
  messageBox()->bt1()->removeTarget(this, plat::kControlEventTouchUpInside);
  messageBox()->bt1()->addTarget(this, [this](plat::Control&) { buttonActon1(); }, plat::kControlEventTouchUpInside);
}

void VXCustomAlterView::addButtonWithTitle2(const std::string& title) {
  messageBox()->setButtonTtitle2(title);
  messageBox()->bt2()->removeTarget(this, plat::kControlEventTouchUpInside);
  messageBox()->bt2()->addTarget(this, [this](plat::Control&) { buttonActon2(); }, plat::kControlEventTouchUpInside);
}

void VXCustomAlterView::addImage(std::shared_ptr<plat::Image> image) {
  auto view = messageBox()->imageView();
  const plat::Size size = image ? image->size() : plat::Size{};
  view->setImage(std::move(image));
  view->setFrame(plat::Rect(0, 0, size.width, size.height));
}

// With a close button the mascot sits 18 points lower; see the mascot frame in `show`.
double VXCustomAlterView::closeButtonOffset() const { return messageBox_ && messageBox_->closeBt() ? 18 : 0; }

void VXCustomAlterView::show() {
  plat::Window* window = VXCommonClass::keyWindow();
  // No key window, or a tagged dimming view already there, and the call does nothing.
  if (!window || window->viewWithTag(kAlphaViewTag)) return;
  const plat::Rect screen = plat::Screen::main().bounds();
  if (!alphaView_) {
    alphaView_ = std::make_shared<plat::View>(screen);
    alphaView_->setBackgroundColor(plat::Color::black());
    alphaView_->setAlpha(0);
    alphaView_->setTag(kAlphaViewTag);
  }
  window->addSubview(alphaView_);
  window->addSubview(shared_from_this());

  auto box = messageBox();
  box->showMessageBox();
  box->setCenter({screen.width() / 2, screen.height() / 2});

  // Only boxes with a close button close on an outside tap; the recognizer is added once, even if
  // `show` runs again.
  if (box->closeBt() && !tapGesture_) {
    auto tap = std::make_shared<plat::TapGestureRecognizer>();
    tap->addTarget(this, [this](plat::GestureRecognizer& g) { handleAlphaViewTap(g); });
    tapGesture_ = tap;
    window->addGestureRecognizer(tapGesture_);
  }

  const double c = closeButtonOffset();
  auto front = vexloIconView();
  auto back = vexloBackIconView();
  const plat::Size mascot = front->frame().size;
  // Mascot bottom 40 points (58 with a close button) below the box's top: box top 200, mascot 100
  // high, close button gives y = 200 − 100 + 40 + 18 = 158.
  const plat::Rect mascotFrame(10, box->frame().y() - mascot.height + 40 + c, mascot.width, mascot.height);
  front->setFrame(mascotFrame);
  // Front half over the box, back half under it, so the box sits between them.
  bringSubviewToFront(front.get());
  back->setFrame(mascotFrame);
  sendSubviewToBack(back.get());

  setFrame(screen);
  addPushInAnimation();

  // A box with nothing but a close button closes itself after kAutoCloseDelay; the weak pointer
  // makes the timer do nothing once the alert is gone.
  if (box->closeBt() && !box->bt1() && !box->bt2()) {
    std::weak_ptr<VXCustomAlterView> weakSelf = std::static_pointer_cast<VXCustomAlterView>(shared_from_this());
    autoClose_ = plat::RunLoop::main().performAfter<VXCustomAlterView>(
        kAutoCloseDelay, weakSelf, [](VXCustomAlterView& self) { self.closeBtAction(); });
  }
}

void VXCustomAlterView::addPushInAnimation() {
  plat::Window* window = VXCommonClass::keyWindow();
  // Input stays off until the dimming has faded in; the completion re-enables whichever window is
  // key then.
  if (window) window->setUserInteractionEnabled(false);
  alphaView_->setAlpha(0);
  auto dimming = alphaView_;
  plat::View::animate(0.3, [dimming] { dimming->setAlpha(0.6); }, [](bool) {
    if (plat::Window* w = VXCommonClass::keyWindow()) w->setUserInteractionEnabled(true);
  });

  const plat::Point box = messageBox_->center();
  // Centre y 284 runs −284, 324, 264, 284 at 0, 0.7, 0.9 and 1.0 of 0.3 s: fall from above,
  // overshoot 40, rebound 20, settle.
  messageBox_->layer().addAnimation(
      positionAnimation({plat::Point{box.x, -box.y}, plat::Point{box.x, box.y + 40}, plat::Point{box.x, box.y - 20},
                         plat::Point{box.x, box.y}},
                        {0, 0.7, 0.9, 1.0}, plat::TimingFunction::easeOut(), 0.3),
      kMoveMessageboxKey);

  for (const auto& icon : {vexloIconView_, vexloBackIconView_}) {
    const plat::Point p = icon->center();
    // The drop fills the second half of 0.4 s, so the mascot lands after the box.
    icon->layer().addAnimation(
        positionAnimation({plat::Point{p.x, -icon->frame().height()}, plat::Point{p.x, p.y}}, {0.5, 1.0},
                          plat::TimingFunction::easeOut(), 0.4),
        kMoveIconKey);
    auto scale = plat::KeyframeAnimation::make("transform");
    scale->setValues({plat::Transform3D::makeScale(1, 1, 1), plat::Transform3D::makeScale(1.1, 0.9, 1),
                      plat::Transform3D::makeScale(0.95, 1.05, 1), plat::Transform3D::makeScale(1, 1, 1)});
    // The squash runs from 0.36 s to 0.6 s, starting just before the drop lands.
    scale->setKeyTimes({0.6, 0.75, 0.88, 1.0});
    scale->setTimingFunction(plat::TimingFunction::easeOut());
    scale->setDuration(0.6);
    scale->setFillMode(plat::FillMode::Both);
    icon->layer().addAnimation(scale, kScaleIconKey);
  }
}

void VXCustomAlterView::buttonActon1() { animationDealIndex(0); }
void VXCustomAlterView::buttonActon2() { animationDealIndex(1); }

void VXCustomAlterView::closeBtAction() {
  // An index of −1 means the delegate is not told.
  if (closing_) return;
  selectedIndex_ = -1;
  closeMessageBox();
}

void VXCustomAlterView::animationDealIndex(int index) {
  if (closing_) return;
  selectedIndex_ = index;
  closeMessageBox();
}

void VXCustomAlterView::handleAlphaViewTap(plat::GestureRecognizer& recognizer) {
  if (!messageBox_) return;
  const plat::Point p = recognizer.locationInView(this);
  const plat::Rect box = messageBox_->frame();
  // Only taps above or below the box close it; taps beside it at the box's height do nothing.
  if (p.y < box.minY() || p.y > box.maxY()) closeBtAction();
}

void VXCustomAlterView::removeTapGesture() {
  if (!tapGesture_) return;
  if (plat::View* view = tapGesture_->view()) view->removeGestureRecognizer(tapGesture_.get());
  tapGesture_.reset();
}

void VXCustomAlterView::closeMessageBox() {
  if (closing_ || !messageBox_) return;
  // Set first, so a second button, tap or timer stops at the guards.
  closing_ = true;
  // Whatever started the close, the automatic one must not run later.
  autoClose_.cancel();
  removeTapGesture();
  // Nothing here takes input during the 0.3 s fall, so no second close can start.
  if (messageBox_->closeBt()) messageBox_->closeBt()->setEnabled(false);
  if (alphaView_) alphaView_->setUserInteractionEnabled(false);
  setUserInteractionEnabled(false);
  if (auto dimming = alphaView_) plat::View::animate(0.3, [dimming] { dimming->setAlpha(0); });

  auto self = std::dynamic_pointer_cast<plat::AnimationDelegate>(shared_from_this());
  const double height = frame().height();
  const plat::Point box = messageBox_->center();
  // The box lifts 40 points in the first fifth, then falls `height` below its start, off the
  // screen.
  auto boxOut = positionAnimation(
      {plat::Point{box.x, box.y}, plat::Point{box.x, box.y - 40}, plat::Point{box.x, height + box.y}}, {0, 0.2, 1.0},
      plat::TimingFunction::easeIn(), 0.3);
  // Kept after finishing so the box stays off screen instead of jumping back before removal.
  boxOut->setRemovedOnCompletion(false);
  boxOut->setDelegate(self);
  messageBox_->layer().addAnimation(boxOut, kMoveMessageboxKey);
  for (const auto& icon : {vexloIconView_, vexloBackIconView_}) {
    if (!icon) continue;
    const plat::Point p = icon->center();
    // The mascots start lifting at 0.1, slightly after the box.
    auto out = positionAnimation({plat::Point{p.x, p.y}, plat::Point{p.x, p.y - 40}, plat::Point{p.x, height + p.y}},
                                 {0.1, 0.2, 1.0}, plat::TimingFunction::easeIn(), 0.3);
    out->setRemovedOnCompletion(false);
    out->setDelegate(self);
    icon->layer().addAnimation(out, kMoveIconKey);
  }
}

void VXCustomAlterView::animationDidStop(plat::Animation&, bool finished) {
  // The box's and both mascots' animations end together; the first finished
  // report ends the close, the others find it done.
  if (!finished || closed_) return;
  closed_ = true;
  // `removeMySelf` takes the alert off the window, which may drop its last owner; this keeps it
  // alive through the delegate call.
  auto keepAlive = shared_from_this();
  if (messageBox_) messageBox_->layer().removeAllAnimations();
  if (vexloIconView_) vexloIconView_->layer().removeAllAnimations();
  if (vexloBackIconView_) vexloBackIconView_->layer().removeAllAnimations();
  removeMySelf();
  // Reported after removal, so the delegate sees the alert gone; close-button, tap and timer
  // closes report nothing.
  if (selectedIndex_ >= 0) {
    if (auto d = delegate_.lock()) d->customAlertView(*this, selectedIndex_);
  }
}

void VXCustomAlterView::dismiss() {
  autoClose_.cancel();
  // Both flags set, so a pending fall-out report or close request does nothing.
  closing_ = closed_ = true;
  auto keepAlive = shared_from_this();
  removeMySelf();
}

void VXCustomAlterView::removeMySelf() {
  removeTapGesture();
  if (alphaView_) {
    alphaView_->setAlpha(0);
    alphaView_->removeFromSuperview();
    alphaView_.reset();
  }
  for (auto* view : {static_cast<plat::View*>(messageBox_.get()), static_cast<plat::View*>(vexloIconView_.get()),
                     static_cast<plat::View*>(vexloBackIconView_.get())}) {
    if (view) view->removeFromSuperview();
  }
  // With these reset, later `closeMessageBox` and tap calls stop at their null checks.
  messageBox_.reset();
  vexloIconView_.reset();
  vexloBackIconView_.reset();
  removeFromSuperview();
}

}  // namespace kit
