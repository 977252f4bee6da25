#include "kit/VXButtonScaleAnimation.h"

#include "platform/ui/Animation.h"

namespace kit {

std::shared_ptr<plat::KeyframeAnimation> makeButtonScaleAnimation(double frameWidth) {
  // A button 80 or more wide squashes to 1.08 by 0.92; a 60-wide button squashes to 1.15 by 0.85.
  const bool wide = frameWidth >= 80;
  const plat::Transform3D squash =
      wide ? plat::Transform3D::makeScale(1.08, 0.92, 1) : plat::Transform3D::makeScale(1.15, 0.85, 1);
  const plat::Transform3D stretch =
      wide ? plat::Transform3D::makeScale(0.96, 1.04, 1) : plat::Transform3D::makeScale(0.93, 1.07, 1);
  // Animates the transform through identity, squash, stretch and identity over 0.25 seconds.
  auto animation = plat::KeyframeAnimation::make("transform");
  animation->setValues({plat::Transform3D::makeScale(1, 1, 1), squash, stretch, plat::Transform3D::makeScale(1, 1, 1)});
  animation->setKeyTimes({0, 0.4, 0.7, 1.0});
  const auto easeOut = plat::TimingFunction::easeOut();
  // One timing function for each of the three segments between the four key times.
  animation->setTimingFunctions({easeOut, easeOut, easeOut});
  animation->setDuration(0.25);
  // Forwards fill holds the final identity scale after the animation ends.
  animation->setFillMode(plat::FillMode::Forwards);
  return animation;
}

}  // namespace kit
