/*
 * Creates the box's picture view the first time it is asked for and plays a squash-and-stretch
 * pulse on any view's layer. The box's own pulse is that same animation with an ease-out curve,
 * under its fixed key.
 */
#include "store/VXPackBoxView.h"

#include "platform/ui/Animation.h"
#include "store/VXImageView.h"

namespace store {

VXPackBoxView::VXPackBoxView(const plat::Rect& frame) : plat::View(frame) {}

const std::shared_ptr<VXImageView>& VXPackBoxView::packImageView() {
  if (!packImageView_) {
    // The view is added as a subview when it is created, so callers only have to size it.
    packImageView_ = std::make_shared<VXImageView>(plat::Rect());
    addSubview(packImageView_);
  }
  return packImageView_;
}

void VXPackBoxView::pulse(plat::View& view, const plat::TimingFunction& timing, const std::string& key) {
  auto a = plat::KeyframeAnimation::make("transform");
  a->setValues(plat::animationValues<plat::Transform3D>(
      {plat::Transform3D::makeScale(1, 1, 1), plat::Transform3D::makeScale(1.1, 0.9, 1),
       plat::Transform3D::makeScale(0.925, 1.075, 1), plat::Transform3D::makeScale(1.05, 0.95, 1),
       plat::Transform3D::makeScale(0.975, 1.025, 1), plat::Transform3D::makeScale(1, 1, 1)}));
  a->setKeyTimes({0, 0.2667, 0.5, 0.7, 0.8667, 1.0});
  // Five curves, one for each gap between the six key times.
  a->setTimingFunctions(std::vector<plat::TimingFunction>(5, timing));
  a->setDuration(kPulseDuration);
  // Filling both ways holds the first scale before the start and the last scale after the end; the
  // last scale is identity, so the view ends unchanged.
  a->setFillMode(plat::FillMode::Both);
  a->setRemovedOnCompletion(true);
  view.layer().addAnimation(a, key);
}

void VXPackBoxView::shakeBoxAnimation() { pulse(*this, plat::TimingFunction::easeOut(), kBoxScaleKey); }

}  // namespace store
