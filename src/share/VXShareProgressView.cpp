/*
 * Shows and closes the shared message box. showUpdateProgress builds the cover and the loading box
 * on the key window once per opening, hangs the mascot halves on the box and plays the drop-in.
 * updateMessage and progressFinished swap the text or show the done mark, and arm a timed close
 * held in pendingDismiss_, which a new showUpdateProgress cancels. dismissAnimation plays the
 * fall-out, and releaseAllViews drops every view, so the next opening builds them afresh.
 * Callbacks of animations, taps and timers hold only a weak pointer, so they do nothing once the
 * object is gone.
 */
#include "share/VXShareProgressView.h"

#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXLoadingView.h"
#include "kit/VXMessageBoxMotion.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TimingFunction.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace share {

namespace {

// Each half pivots around a point 80% down its height, and goes on the window when one exists;
// otherwise it stays unattached.
std::shared_ptr<plat::ImageView> mascotHalf(const char* name, plat::Window* window) {
  auto view = std::make_shared<plat::ImageView>(kit::VXBundleImage::named(name));
  view->setBackgroundColor(plat::Color::clear());
  view->layer().setAnchorPoint({0.5, 0.8});
  if (window) window->addSubview(view);
  return view;
}

}  // namespace

VXShareProgressView::VXShareProgressView() = default;

VXShareProgressView::~VXShareProgressView() { releaseAllViews(); }

const std::shared_ptr<VXShareProgressView>& VXShareProgressView::sharedInstance() {
  // Made on first call and kept for the life of the process.
  static const auto instance = std::make_shared<VXShareProgressView>();
  return instance;
}

plat::Window* VXShareProgressView::window() const { return kit::VXCommonClass::keyWindow(); }

const std::shared_ptr<plat::ImageView>& VXShareProgressView::vexloIconView() {
  // Made on first use; any caller, layoutBox included, may be the one that makes it.
  if (!vexloIconView_) vexloIconView_ = mascotHalf("msgbox_octopus_front.png", window());
  return vexloIconView_;
}

const std::shared_ptr<plat::ImageView>& VXShareProgressView::vexloBackIconView() {
  if (!vexloBackIconView_) vexloBackIconView_ = mascotHalf("msgbox_octopus_behind.png", window());
  return vexloBackIconView_;
}

void VXShareProgressView::layoutBox() {
  progressHUD_->show();
  progressHUD_->setCenter({alphaView_->bounds().width() / 2, alphaView_->bounds().height() / 2});
  // Each half sits 10 points from the left edge, with its bottom 40 points below the box's top:
  // for a box top at 200 and a half 100 high, the half spans 140 to 240.
  for (auto* half : {&vexloIconView(), &vexloBackIconView()}) {
    const plat::Size size = (*half)->frame().size;
    (*half)->setFrame(plat::Rect(10, progressHUD_->frame().y() - size.height + 40, size.width, size.height));
  }
}

void VXShareProgressView::showUpdateProgress(const std::string& message) {
  plat::Window* w = window();
  // Without a key window nothing is shown and no state changes.
  if (!w) return;
  // A close still pending from an earlier message must not take the new box away.
  pendingDismiss_.cancel();
  // The cover and the box are made once per opening and reused while it stays open, so a second
  // message only relabels them.
  if (!alphaView_) {
    alphaView_ = std::make_shared<plat::View>(w->bounds());
    alphaView_->setBackgroundColor(plat::Color::black());
    alphaView_->setAlpha(0);
    w->addSubview(alphaView_);
  }
  if (!progressHUD_) {
    progressHUD_ = std::make_shared<kit::VXLoadingView>(plat::Rect());
    w->addSubview(progressHUD_);
  }
  progressHUD_->setLabelText(message);
  layoutBox();
  // Bottom to top over whatever the window shows: the cover, the mascot's
  // back half, the box, the front half. The head shows above the box's top
  // edge, undimmed, and the hands hold on in front of it.
  const plat::View* bottomToTop[] = {alphaView_.get(), vexloBackIconView().get(), progressHUD_.get(),
                                     vexloIconView().get()};
  for (const plat::View* view : bottomToTop) w->bringSubviewToFront(view);
  showAnimation();
}

void VXShareProgressView::showAnimation() {
  // The cover is reset to clear before each fade, so a reopened box fades in from 0 to 0.6 over
  // 0.3 s.
  alphaView_->setAlpha(0);
  plat::View::animate(0.3, [this] { alphaView_->setAlpha(0.6); });
  kit::VXMessageBoxMotion::dropIn(*progressHUD_, 20, 20);
  for (auto* half : {&vexloIconView(), &vexloBackIconView()}) kit::VXMessageBoxMotion::mascotIn(**half);
}

void VXShareProgressView::updateMessage(const std::string& message, bool isClose) {
  if (!progressHUD_) return;
  // The tap-to-close goes on even when the text is unchanged.
  if (isClose) addTapGesture();
  const auto& label = progressHUD_->waitingLabel();
  // An equal text returns here, so no fade and no timed close are started.
  if (progressHUD_->labelText() == message) return;
  std::weak_ptr<VXShareProgressView> weak = weak_from_this();
  // The label fades out over 0.2 s, takes the new text and a fresh layout, then fades back in over
  // 0.2 s. Only after that does isClose arm the close, 2 s later.
  plat::View::animate(0.2, [label] { label->setAlpha(0); }, [weak, message, isClose](bool) {
    auto self = weak.lock();
    // The box may have been closed during the fade.
    if (!self || !self->progressHUD_) return;
    self->progressHUD_->setLabelText(message);
    self->layoutBox();
    const auto& label = self->progressHUD_->waitingLabel();
    plat::View::animate(0.2, [label] { label->setAlpha(1); }, [weak, isClose](bool) {
      if (auto self = weak.lock(); self && isClose) self->scheduleDismiss(2.0);
    });
  });
}

void VXShareProgressView::scheduleDismiss(double delay) {
  std::weak_ptr<VXShareProgressView> weak = weak_from_this();
  // The call holds the object weakly, and the handle is kept so that a new message or a dismiss
  // can cancel it.
  pendingDismiss_ = plat::RunLoop::main().performAfter<VXShareProgressView>(
      delay, weak, [](VXShareProgressView& self) { self.dismissAnimation(); });
}

void VXShareProgressView::progressFinished() {
  addTapGesture();
  // With no box there is nothing to mark done, so only the close is armed.
  if (!progressHUD_) {
    scheduleDismiss(2.0);
    return;
  }
  const auto& label = progressHUD_->waitingLabel();
  std::weak_ptr<VXShareProgressView> weak = weak_from_this();
  plat::View::animate(0.3, [label] { label->setAlpha(0); }, [weak](bool) {
    auto self = weak.lock();
    if (!self || !self->progressHUD_) return;
    // The mark is made once per opening; a second call reuses it.
    if (!self->doneImageView_) {
      self->doneImageView_ = std::make_shared<plat::ImageView>(kit::VXBundleImage::named("loading_complete.png"));
      const plat::Rect box = self->progressHUD_->bounds(), mark = self->doneImageView_->frame();
      // Centred in the box: a 200 by 100 box and a 40 by 40 mark give (80, 30).
      self->doneImageView_->setFrame(plat::Rect((box.width() - mark.width()) * 0.5, (box.height() - mark.height()) * 0.5,
                                                mark.width(), mark.height()));
      self->progressHUD_->addSubview(self->doneImageView_);
    }
    self->addConfirmAnimation();
  });
  // The 2 s run from now, not from the end of the 0.3 s fade, so the mark shows for about 1.7 s.
  scheduleDismiss(2.0);
}

void VXShareProgressView::addConfirmAnimation() {
  if (doneImageView_) kit::VXMessageBoxMotion::confirm(*doneImageView_);
}

void VXShareProgressView::addTapGesture() {
  plat::Window* w = window();
  // One recogniser per opening, and none without a window.
  if (tapGesture_ || !w) return;
  tapGesture_ = std::make_shared<plat::TapGestureRecognizer>();
  std::weak_ptr<VXShareProgressView> weak = weak_from_this();
  tapGesture_->addTarget(this, [weak](plat::GestureRecognizer& g) {
    if (g.state() != plat::GestureState::Ended) return;
    // nullptr gives window coordinates, the same space as the box's frame, since the box is a
    // subview of the window.
    if (auto self = weak.lock()) self->handleAlphaViewTap(g.locationInView(nullptr));
  });
  w->addGestureRecognizer(tapGesture_);
  // Kept so that removal reaches the window the recogniser was added to, even if the key window
  // changes.
  tapWindow_ = w;
}

void VXShareProgressView::removeTapGesture() {
  if (!tapGesture_) return;
  if (tapWindow_) tapWindow_->removeGestureRecognizer(tapGesture_.get());
  tapGesture_.reset();
  tapWindow_ = nullptr;
}

void VXShareProgressView::handleAlphaViewTap(plat::Point p) {
  if (!progressHUD_) return;
  const plat::Rect box = progressHUD_->frame();
  // Only the vertical position counts. With the box spanning y 150 to 250, a tap at y 100 closes
  // it, but a tap at y 200 beside the box does not.
  if (p.y < box.y() || p.y > box.maxY()) dismissAnimation();
}

void VXShareProgressView::dismissAnimation() {
  removeTapGesture();
  // A timed close must not fire into a box that is already closing.
  pendingDismiss_.cancel();
  // Without the cover or the box there is nothing to animate, so the views go at once.
  if (!alphaView_ || !progressHUD_) {
    releaseAllViews();
    return;
  }
  alphaView_->setAlpha(0.6);
  plat::View::animate(0.3, [this] { alphaView_->setAlpha(0); });
  const double coverHeight = alphaView_->bounds().height();
  std::weak_ptr<VXShareProgressView> weak = weak_from_this();
  // Three animations share this callback. The first to finish drops every view, and any later one
  // finds nothing left; an interrupted one (finished false) drops nothing.
  auto onStop = [weak](bool finished) {
    if (auto self = weak.lock(); self && finished) self->releaseAllViews();
  };
  kit::VXMessageBoxMotion::fallOut(*progressHUD_, kit::VXMessageBoxMotion::kMoveMessageboxKey, 20, coverHeight,
                                   {0, 0.2, 1.0}, onStop);
  for (auto* half : {&vexloIconView(), &vexloBackIconView()})
    kit::VXMessageBoxMotion::fallOut(**half, kit::VXMessageBoxMotion::kMoveIconKey, 20, coverHeight, {0.1, 0.2, 1.0},
                                     onStop);
}

void VXShareProgressView::releaseAllViews() {
  removeTapGesture();
  // The window keeps its subviews, so each view is taken off it before the pointer is dropped.
  auto drop = [](auto& view) {
    if (view) view->removeFromSuperview();
    view.reset();
  };
  drop(doneImageView_);
  drop(progressHUD_);
  drop(alphaView_);
  drop(vexloBackIconView_);
  drop(vexloIconView_);
}

bool VXShareProgressView::isShown() const {
  // The mascot halves are not counted, because their getters can make them while the box is
  // closed.
  return alphaView_ || progressHUD_ || doneImageView_ || tapGesture_;
}

void VXShareProgressView::removeProgress(bool animated) {
  // Without a cover there is no animation to play, so even an animated removal drops the views at
  // once.
  if (animated && alphaView_) dismissAnimation();
  else releaseAllViews();
}

}  // namespace share
