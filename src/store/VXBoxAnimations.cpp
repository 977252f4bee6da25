/*
 * Builds the two layer animations of one zoom: a keyframe scale on "transform" and a basic move on
 * "position", both with the same duration.
 */
#include "store/VXBoxAnimations.h"

#include "platform/gfx/Transform3D.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

namespace VXBoxAnimations {

namespace {
plat::Transform3D scaled(double x, double y) { return plat::Transform3D::makeScale(x, y, 1); }
}  // namespace

void addZoom(plat::Layer& layer, plat::Point from, plat::Point to, double scale, double duration, bool easeOutMove,
             const std::weak_ptr<plat::AnimationDelegate>& delegate) {
  auto size = plat::KeyframeAnimation::make("transform");
  size->setValues(plat::animationValues<plat::Transform3D>({scaled(1, 1), scaled(scale, scale)}));
  size->setKeyTimes({0, 1});
  size->setTimingFunctions({plat::TimingFunction::easeOut()});
  size->setDuration(duration);
  // Forwards fill with removal turned off keeps the box at its end scale until its animations are
  // removed.
  size->setFillMode(plat::FillMode::Forwards);
  size->setRemovedOnCompletion(false);
  layer.addAnimation(size, kBoxScaleKey);

  auto move = plat::BasicAnimation::make("position");
  move->setFromValue(plat::AnimationValue(std::in_place_type<plat::Point>, from));
  move->setToValue(plat::AnimationValue(std::in_place_type<plat::Point>, to));
  if (easeOutMove) move->setTimingFunction(plat::TimingFunction::easeOut());
  move->setDuration(duration);
  // Only the move has the delegate, so each zoom reports its stop once, under kMoveBigBoxKey.
  move->setDelegate(delegate);
  move->setFillMode(plat::FillMode::Forwards);
  move->setRemovedOnCompletion(false);
  layer.addAnimation(move, kMoveBigBoxKey);
}

}  // namespace VXBoxAnimations
