/*
 * Builds keyframe and basic animations and adds them to one layer per call. The keyframes helper
 * sets values, key times, optional ease-out curves, the duration and a forwards fill, so each
 * layer holds its final value. The stagger index k moves each card's first key time later, so a
 * row of cards moves one after another within the same duration.
 */
#include "picker/VXCardAnimations.h"

#include "platform/gfx/Transform3D.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

namespace VXCardAnimations {

namespace {

using plat::AnimationValue;
using plat::FillMode;
using plat::KeyframeAnimation;
using plat::TimingFunction;

AnimationValue scale(double x, double y) { return plat::Transform3D::makeScale(x, y, 1); }

std::shared_ptr<KeyframeAnimation> keyframes(const char* keyPath, std::vector<AnimationValue> values,
                                             std::vector<double> keyTimes, bool easeOut, double duration) {
  auto a = KeyframeAnimation::make(keyPath);
  std::vector<TimingFunction> curves;
  // Ease-out needs one curve per segment, one fewer than the values. Otherwise the list is left
  // empty.
  if (easeOut) curves.assign(values.size() - 1, TimingFunction::easeOut());
  a->setValues(std::move(values));
  a->setKeyTimes(std::move(keyTimes));
  a->setTimingFunctions(std::move(curves));
  a->setDuration(duration);
  a->setFillMode(FillMode::Forwards);
  return a;
}

// An f above 1 overshoots past b. From (0,0) to (100,0), 1.05 gives (105,0) and 0.98 gives (98,0).
plat::Point lerp(plat::Point a, plat::Point b, double f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; }

}  // namespace

void addFlyIn(plat::Layer& layer, int k, plat::Point from, plat::Point to,
              const std::weak_ptr<plat::AnimationDelegate>& delegate) {
  // Example: k = 2 gives 0.3, so the card starts moving 0.12 s into the 0.4 s flight; k = 0 starts
  // at once.
  const double start = 0.15 * k;
  layer.addAnimation(keyframes("transform", {scale(1, 1), scale(0.15, 0.15)}, {start, 1.0}, true, kFlightDuration),
                     kBoxScaleKey);
  layer.addAnimation(keyframes("position", {from, to}, {start, 1.0}, false, kFlightDuration), kBoxPositionKey);
  auto fade = plat::BasicAnimation::make("opacity");
  // g++ 12 takes the unused colour member of these values for uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
  fade->setFromValue(AnimationValue(1.0));
  fade->setToValue(AnimationValue(0.0));
#pragma GCC diagnostic pop
  fade->setDuration(kFlightDuration);
  fade->setFillMode(FillMode::Forwards);
  // The fade stays applied after it ends, leaving the card invisible. It is the only fly-in
  // animation with the delegate, so the delegate hears one stop per card.
  fade->setRemovedOnCompletion(false);
  fade->setDelegate(delegate);
  layer.addAnimation(fade, kFlyToBoxKey);
}

void addFlyOut(plat::Layer& layer, int k, plat::Point from, plat::Point to,
               const std::weak_ptr<plat::AnimationDelegate>& delegate) {
  const double t = 0.2 * k;
  // Example: k = 1 gives key times 0.2, 0.84, 0.92 and 1.0, so the overshoot peaks at 0.84 of the
  // flight.
  std::vector<double> times{t, t + 0.8 * (1 - t), t + 0.9 * (1 - t), 1.0};
  auto sizes = keyframes("transform", {scale(0.1, 0.1), scale(1.05, 1.05), scale(0.98, 0.98), scale(1, 1)}, times,
                         true, kFlightDuration);
  auto places = keyframes("position", {from, lerp(from, to, 1.05), lerp(from, to, 0.98), to}, times, false,
                          kFlightDuration);
  auto alpha = keyframes("opacity", {0.0, 1.0, 1.0}, {t, t + 0.5 * (1 - t), 1.0}, false, kFlightDuration);
  // All three animations carry the delegate, so it hears three stops per card.
  for (const auto& a : {sizes, places, alpha}) a->setDelegate(delegate);
  // Segments of the size curve ease out; the others run linearly.
  layer.addAnimation(sizes, kBoxScaleKey);
  layer.addAnimation(places, kBoxPositionKey);
  layer.addAnimation(alpha, kBoxAlphaKey);
}

void addPop(plat::Layer& layer, double carouselWidth) {
  // A width of exactly 80 counts as wide. The squash peaks at 0.1 s and the stretch at 0.175 s of
  // the 0.25 s pop.
  const bool wide = carouselWidth >= 80;
  AnimationValue a = wide ? scale(1.08, 0.92) : scale(1.15, 0.85);
  AnimationValue b = wide ? scale(0.96, 1.04) : scale(0.93, 1.07);
  layer.addAnimation(keyframes("transform", {scale(1, 1), a, b, scale(1, 1)}, {0, 0.4, 0.7, 1.0}, true, kPopDuration),
                     kCardScaleKey);
}

}  // namespace VXCardAnimations
