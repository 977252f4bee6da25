/*
 * Shows three starfish images, each made on first use and bottom-aligned, at fixed x positions.
 * `showStarAnimation` plays the entry for the first `count` stars and hides the others. Each entry
 * turns a star from -90° to upright and drops it from one view-height above, starting 0.2 s later
 * per index. `hideStarAnimation` turns every visible star +90°, lifts it by the view's height and
 * hides it when the animation completes; stars already hidden are skipped.
 */
#include "camera/VXStarView.h"

#include <cmath>

#include "kit/VXBundleImage.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TimingFunction.h"

namespace camera {

namespace {
// Left x of each star, in index order.
constexpr double kStarLeft[3] = {34, 122, 211};
const char* const kStarImage[3] = {"share_starfish_1.png", "share_starfish_2.png", "share_starfish_3.png"};
}  // namespace

VXStarView::VXStarView(const plat::Rect& frame) : plat::View(frame) { setBackgroundColor(plat::Color::clear()); }

const std::shared_ptr<plat::ImageView>& VXStarView::starImageView(int index) {
  // `at` throws `std::out_of_range` for an index outside 0…2, before the image table is read with
  // it.
  auto& star = stars_.at(static_cast<size_t>(index));
  if (!star) {
    auto image = kit::VXBundleImage::named(kStarImage[index]);
    // Without the image, a 60×60 placeholder size keeps the layout.
    const plat::Size size = image ? image->size() : plat::Size{60, 60};
    // The star's bottom edge is placed at `frame().y() + frame().height()`.
    star = std::make_shared<plat::ImageView>(plat::Rect(kStarLeft[index], frame().y() + frame().height() - size.height,
                                                        size.width, size.height));
    star->setImage(image);
    addSubview(star);
  }
  return star;
}

void VXStarView::showStarAnimation(int count) {
  for (int k = 0; k < 3; ++k) {
    auto& star = *starImageView(k);
    // A count of 0 or less hides all three stars; a count of 3 or more animates all of them.
    if (k < count) showScoreAnimation(star, k);
    else star.setHidden(true);
  }
}

void VXStarView::hideStarAnimation() {
  for (int k = 0; k < 3; ++k) hideScoreAnimation(*starImageView(k), k);
}

void VXStarView::showScoreAnimation(plat::View& star, int index) {
  // The delay grows 0.2 s per star, so index 2 starts 0.4 s after index 0.
  const double d = 0.2 * index, h = frame().height();
  const plat::Point c = star.center();
  star.layer().setAnchorPoint({0.5, 0.5});
  star.setTransform(plat::AffineTransform::rotation(-M_PI / 2));
  // The animation block captures a raw pointer, so the star must stay alive while it runs.
  plat::View* target = &star;
  plat::View::animate(0.4, d, plat::kAnimationOptionCurveEaseOut,
                      [target] { target->setTransform(plat::AffineTransform::rotation(0)); });
  auto fall = plat::KeyframeAnimation::make("position");
  fall->setValues(plat::animationValues<plat::Point>({{c.x, c.y - h}, c}));
  fall->setKeyTimes({d, 1.0});
  fall->setTimingFunctions({plat::TimingFunction::named("easeOut")});
  fall->setDuration(d + 0.4);
  // Forwards fill keeps the star at `c` once the keyframes end.
  fall->setFillMode(plat::FillMode::Forwards);
  star.layer().addAnimation(fall, "Star Position");
}

void VXStarView::hideScoreAnimation(plat::View& star, int) {
  // A star that is already hidden stays hidden and does not fly out again.
  if (star.isHidden()) return;
  const double h = frame().height();
  star.layer().setAnchorPoint({0.5, 0.5});
  // The completion holds the star weakly, so a star removed meanwhile is not touched.
  std::weak_ptr<plat::View> weak = star.shared_from_this();
  plat::View::animate(
      0.3, 0, plat::kAnimationOptionCurveEaseIn,
      [&star, h] {
        star.setTransform(plat::AffineTransform::rotation(M_PI / 2));
        star.setCenter({star.center().x, star.center().y - h});
      },
      [weak](bool) {
        if (auto s = weak.lock()) s->setHidden(true);
      });
}

}  // namespace camera
