#include "share/VXShareProgressView.h"

#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXLoadingView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TimingFunction.h"
#include "platform/ui/Window.h"

namespace share {

namespace {

using plat::AnimationValue;
using plat::Point;

std::shared_ptr<plat::KeyframeAnimation> keyframes(const std::string& keyPath, std::vector<AnimationValue> values,
                                                   std::vector<double> keyTimes, const char* timing, double duration,
                                                   plat::FillMode fill, bool removed) {
  auto a = plat::KeyframeAnimation::make(keyPath);
  const size_t segments = values.size() - 1;
  a->setValues(std::move(values));
  a->setKeyTimes(std::move(keyTimes));
  a->setTimingFunctions(std::vector<plat::TimingFunction>(segments, plat::TimingFunction::named(timing)));
  a->setDuration(duration);
  a->setFillMode(fill);
  a->setRemovedOnCompletion(removed);
  return a;
}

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
  static const auto instance = std::make_shared<VXShareProgressView>();
  return instance;
}

plat::Window* VXShareProgressView::window() const { return kit::VXCommonClass::keyWindow(); }

const std::shared_ptr<plat::ImageView>& VXShareProgressView::vexloIconView() {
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
  for (auto* half : {&vexloIconView(), &vexloBackIconView()}) {
    const plat::Size size = (*half)->frame().size;
    (*half)->setFrame(plat::Rect(10, progressHUD_->frame().y() - size.height + 40, size.width, size.height));
  }
}

void VXShareProgressView::showUpdateProgress(const std::string& message) {
  plat::Window* w = window();
  if (!w) return;
  // A close still pending from an earlier message must not take the new box away.
  pendingDismiss_.cancel();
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
  w->sendSubviewToBack(vexloBackIconView().get());
  w->bringSubviewToFront(vexloIconView().get());
  showAnimation();
}

void VXShareProgressView::showAnimation() {
  alphaView_->setAlpha(0);
  plat::View::animate(0.3, [this] { alphaView_->setAlpha(0.6); });
  const Point c = progressHUD_->center();
  progressHUD_->layer().addAnimation(
      keyframes("position", plat::animationValues<Point>({{c.x, -c.y}, {c.x, c.y + 20}, {c.x, c.y - 20}, c}), {0, 0.7, 0.9, 1.0},
                "easeOut", 0.3, plat::FillMode::Both, true),
      "Move Messagebox");
  for (auto* half : {&vexloIconView(), &vexloBackIconView()}) {
    const Point m = (*half)->center();
    const double h = (*half)->frame().height();
    (*half)->layer().addAnimation(keyframes("position", plat::animationValues<Point>({{m.x, -h}, m}), {0.5, 1.0}, "easeOut", 0.4,
                                            plat::FillMode::Both, true),
                                  "Move Icon");
    (*half)->layer().addAnimation(
        keyframes("transform",
                  plat::animationValues<plat::Transform3D>(
                      {plat::Transform3D::makeScale(1, 1, 1), plat::Transform3D::makeScale(1.1, 0.9, 1),
                       plat::Transform3D::makeScale(0.95, 1.05, 1), plat::Transform3D::makeScale(1, 1, 1)}),
                  {0.6, 0.75, 0.88, 1.0}, "easeOut", 0.6, plat::FillMode::Both, true),
        "Scale Icon");
  }
}

void VXShareProgressView::updateMessage(const std::string& message, bool isClose) {
  if (!progressHUD_) return;
  if (isClose) addTapGesture();
  const auto& label = progressHUD_->waitingLabel();
  if (progressHUD_->labelText() == message) return;
  std::weak_ptr<VXShareProgressView> weak = weak_from_this();
  plat::View::animate(0.2, [label] { label->setAlpha(0); }, [weak, message, isClose](bool) {
    auto self = weak.lock();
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
  pendingDismiss_ = plat::RunLoop::main().performAfter<VXShareProgressView>(
      delay, weak, [](VXShareProgressView& self) { self.dismissAnimation(); });
}

void VXShareProgressView::progressFinished() {
  addTapGesture();
  if (!progressHUD_) {
    scheduleDismiss(2.0);
    return;
  }
  const auto& label = progressHUD_->waitingLabel();
  std::weak_ptr<VXShareProgressView> weak = weak_from_this();
  plat::View::animate(0.3, [label] { label->setAlpha(0); }, [weak](bool) {
    auto self = weak.lock();
    if (!self || !self->progressHUD_) return;
    if (!self->doneImageView_) {
      self->doneImageView_ = std::make_shared<plat::ImageView>(kit::VXBundleImage::named("loading_complete.png"));
      const plat::Rect box = self->progressHUD_->bounds(), mark = self->doneImageView_->frame();
      self->doneImageView_->setFrame(plat::Rect((box.width() - mark.width()) * 0.5, (box.height() - mark.height()) * 0.5,
                                                mark.width(), mark.height()));
      self->progressHUD_->addSubview(self->doneImageView_);
    }
    self->addConfirmAnimation();
  });
  scheduleDismiss(2.0);
}

void VXShareProgressView::addConfirmAnimation() {
  if (!doneImageView_) return;
  doneImageView_->layer().addAnimation(
      keyframes("transform",
                plat::animationValues<plat::Transform3D>({plat::Transform3D::makeScale(1.5, 1.5, 1),
                                                          plat::Transform3D::makeScale(0.9, 0.9, 1),
                                                          plat::Transform3D::makeScale(1, 1, 1)}),
                {0, 0.5, 1.0}, "easeOut", 0.3, plat::FillMode::Forwards, true),
      "Confirm Scale");
  auto fade = plat::BasicAnimation::make("opacity");
  fade->setFromValue(plat::animationNumber(0.0));
  fade->setToValue(plat::animationNumber(1.0));
  fade->setDuration(0.3);
  fade->setFillMode(plat::FillMode::Forwards);
  doneImageView_->layer().addAnimation(fade, "Confirm opacity");
}

void VXShareProgressView::addTapGesture() {
  plat::Window* w = window();
  if (tapGesture_ || !w) return;
  tapGesture_ = std::make_shared<plat::TapGestureRecognizer>();
  std::weak_ptr<VXShareProgressView> weak = weak_from_this();
  tapGesture_->addTarget(this, [weak](plat::GestureRecognizer& g) {
    if (g.state() != plat::GestureState::Ended) return;
    if (auto self = weak.lock()) self->handleAlphaViewTap(g.locationInView(nullptr));
  });
  w->addGestureRecognizer(tapGesture_);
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
  if (p.y < box.y() || p.y > box.maxY()) dismissAnimation();
}

void VXShareProgressView::dismissAnimation() {
  removeTapGesture();
  pendingDismiss_.cancel();
  if (!alphaView_ || !progressHUD_) {
    releaseAllViews();
    return;
  }
  alphaView_->setAlpha(0.6);
  plat::View::animate(0.3, [this] { alphaView_->setAlpha(0); });
  const double coverHeight = alphaView_->bounds().height();
  const Point c = progressHUD_->center();
  auto box = keyframes("position", plat::animationValues<Point>({c, {c.x, c.y - 20}, {c.x, coverHeight + c.y}}), {0, 0.2, 1.0}, "easeIn",
                       0.3, plat::FillMode::Both, false);
  std::weak_ptr<VXShareProgressView> weak = weak_from_this();
  box->setStopHandler([weak](plat::Animation&, bool finished) {
    if (auto self = weak.lock(); self && finished) self->releaseAllViews();
  });
  progressHUD_->layer().addAnimation(box, "Move Messagebox");
  for (auto* half : {&vexloIconView(), &vexloBackIconView()}) {
    const Point m = (*half)->center();
    auto a = keyframes("position", plat::animationValues<Point>({m, {m.x, m.y - 20}, {m.x, coverHeight + m.y}}), {0.1, 0.2, 1.0}, "easeIn",
                       0.3, plat::FillMode::Both, false);
    a->setStopHandler([weak](plat::Animation&, bool finished) {
      if (auto self = weak.lock(); self && finished) self->releaseAllViews();
    });
    (*half)->layer().addAnimation(a, "Move Icon");
  }
}

void VXShareProgressView::releaseAllViews() {
  removeTapGesture();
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

void VXShareProgressView::removeProgress(bool animated) {
  if (animated && alphaView_) dismissAnimation();
  else releaseAllViews();
}

}  // namespace share
