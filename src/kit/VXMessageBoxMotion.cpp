/*
 * Builds the message-box motions as free functions on a shared keyframe builder: the drop-in
 * bounce, the mascot drop with squash, a fall-out with optional stop callback and a confirm
 * pop-and-fade. Each adds its animations to the view's layer under fixed keys, so callers only
 * pass views and numbers.
 */
#include "kit/VXMessageBoxMotion.h"

#include "platform/ui/Animation.h"
#include "platform/ui/TimingFunction.h"
#include "platform/ui/View.h"

namespace kit::VXMessageBoxMotion {

namespace {

std::shared_ptr<plat::KeyframeAnimation> keyframes(const char* keyPath, std::vector<plat::AnimationValue> values,
                                                   std::vector<double> keyTimes, const plat::TimingFunction& timing,
                                                   double duration, bool removed) {
  auto a = plat::KeyframeAnimation::make(keyPath);
  // One timing function per segment between values, so each leg eases on its own; values must not
  // be empty.
  const size_t segments = values.size() - 1;
  a->setValues(std::move(values));
  a->setKeyTimes(std::move(keyTimes));
  a->setTimingFunctions(std::vector<plat::TimingFunction>(segments, timing));
  a->setDuration(duration);
  a->setFillMode(plat::FillMode::Both);
  // `removed` false keeps the last value shown after the end, as the fall-out needs.
  a->setRemovedOnCompletion(removed);
  return a;
}

}  // namespace

void dropIn(plat::View& box, double overshoot, double rebound) {
  const plat::Point c = box.center();
  box.layer().addAnimation(
      keyframes("position",
                plat::animationValues<plat::Point>({{c.x, -c.y}, {c.x, c.y + overshoot}, {c.x, c.y - rebound}, c}),
                {0, 0.7, 0.9, 1.0}, plat::TimingFunction::easeOut(), kDropInDuration, true),
      kMoveMessageboxKey);
}

void mascotIn(plat::View& half) {
  const plat::Point m = half.center();
  const double h = half.frame().height();
  // The drop fills the second half of 0.4 s, from one view height above the top.
  half.layer().addAnimation(keyframes("position", plat::animationValues<plat::Point>({{m.x, -h}, m}), {0.5, 1.0},
                                      plat::TimingFunction::easeOut(), 0.4, true),
                            kMoveIconKey);
  half.layer().addAnimation(
      keyframes("transform",
                plat::animationValues<plat::Transform3D>(
                    {plat::Transform3D::makeScale(1, 1, 1), plat::Transform3D::makeScale(1.1, 0.9, 1),
                     plat::Transform3D::makeScale(0.95, 1.05, 1), plat::Transform3D::makeScale(1, 1, 1)}),
                {0.6, 0.75, 0.88, 1.0}, plat::TimingFunction::easeOut(), 0.6, true),
      kScaleIconKey);
}

void fallOut(plat::View& view, const char* key, double lift, double coverHeight, std::vector<double> keyTimes,
             std::function<void(bool finished)> onStop) {
  const plat::Point c = view.center();
  // Lifts by `lift`, then falls `coverHeight` below its start; `keyTimes` needs three entries,
  // such as {0, 0.2, 1}, or {0.1, 0.2, 1} to start later.
  auto a = keyframes("position", plat::animationValues<plat::Point>({c, {c.x, c.y - lift}, {c.x, coverHeight + c.y}}),
                     std::move(keyTimes), plat::TimingFunction::easeIn(), 0.3, false);
  // The callback gets only the finished flag; with none, no stop handler is set.
  if (onStop) a->setStopHandler([onStop = std::move(onStop)](plat::Animation&, bool finished) { onStop(finished); });
  view.layer().addAnimation(a, key);
}

void confirm(plat::View& mark, std::function<void(bool finished)> onStop) {
  auto scale = keyframes("transform",
                         plat::animationValues<plat::Transform3D>({plat::Transform3D::makeScale(1.5, 1.5, 1),
                                                                   plat::Transform3D::makeScale(0.9, 0.9, 1),
                                                                   plat::Transform3D::makeScale(1, 1, 1)}),
                         {0, 0.5, 1.0}, plat::TimingFunction::easeOut(), 0.3, true);
  scale->setFillMode(plat::FillMode::Forwards);
  // Only the scale reports its stop; the fade runs alongside unreported.
  if (onStop) scale->setStopHandler([onStop = std::move(onStop)](plat::Animation&, bool finished) { onStop(finished); });
  mark.layer().addAnimation(scale, kConfirmScaleKey);
  auto fade = plat::BasicAnimation::make("opacity");
  fade->setFromValue(plat::animationNumber(0.0));
  fade->setToValue(plat::animationNumber(1.0));
  fade->setDuration(0.3);
  fade->setFillMode(plat::FillMode::Forwards);
  mark.layer().addAnimation(fade, kConfirmOpacityKey);
}

}  // namespace kit::VXMessageBoxMotion
