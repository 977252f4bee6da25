/*
 * Builds the share panel and animates its tiles. The constructor stretches the box picture, adds
 * the title and lays out one tile per entry of the target table in a three-wide grid, each tagged
 * by its index so that the push-in and pop-out passes can find it again with viewWithTag. Both
 * passes hand each tile to a per-tile step, which adds a move animation and a fade animation under
 * the two fixed keys declared in the header.
 */
#include "share/VXSharePhotoView.h"

#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "platform/gfx/Image.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "share/VXShareButton.h"
#include "share/VXShareTarget.h"

namespace share {

namespace {

// One ease-out keyframe animation on `keyPath`; `removed` decides whether the layer drops it when
// done or keeps showing its last frame.
std::shared_ptr<plat::KeyframeAnimation> tileKeyframes(const char* keyPath, std::vector<plat::AnimationValue> values,
                                                       std::vector<double> keyTimes, double duration,
                                                       plat::FillMode fill, bool removed) {
  auto a = plat::KeyframeAnimation::make(keyPath);
  a->setValues(std::move(values));
  a->setKeyTimes(std::move(keyTimes));
  a->setTimingFunction(plat::TimingFunction::easeOut());
  a->setDuration(duration);
  a->setFillMode(fill);
  a->setRemovedOnCompletion(removed);
  return a;
}

}  // namespace

VXSharePhotoView::VXSharePhotoView(const plat::Rect& frame) : plat::ImageView(frame) {
  // The top and bottom 32 points of the picture keep their size, and the rest stretches to the
  // frame.
  if (auto bg = kit::VXBundleImage::named("msgbox_bg.png"))
    setImage(bg->resizableImage(plat::EdgeInsets{32, 0, 32, 0}, plat::ImageResizingMode::Stretch));
  titleLabel_ = std::make_shared<plat::Label>(plat::Rect(10, 30, 300, 30));
  titleLabel_->setBackgroundColor(plat::Color::clear());
  titleLabel_->setTextAlignment(plat::TextAlignment::Center);
  titleLabel_->setTextColor(textColor());
  titleLabel_->setFont(kit::VXCommonClass::getFontWithSize(20));
  titleLabel_->setText(plat::Bundle::main().localizedString("Share to"));
  addSubview(titleLabel_);
  // The grid starts under the title: 30 + 30 = 60.
  const double top = titleLabel_->frame().maxY();
  for (int32_t i = 0; i < kShareTargetCount; ++i) {
    const auto& target = kShareTargets[static_cast<size_t>(i)];
    // Column i % 3, row i / 3: tile 4 sits at (105, 160) and tile 8 at (205, 260), so the grid
    // fills 300 by 300 points below the title.
    auto tile = std::make_shared<VXShareButton>(plat::Rect(5 + 100 * (i % 3), top + 100 * (i / 3), 100, 100));
    tile->setImage(kit::VXBundleImage::named(target.image));
    tile->setTitle(target.localisedCaption ? plat::Bundle::main().localizedString(target.word) : target.word);
    tile->setTag(kTileTagBase + i);
    tile->setShareStyle(i);
    addSubview(tile);
  }
  setUserInteractionEnabled(true);
}

plat::Color VXSharePhotoView::textColor() { return plat::Color(0.451, 0.118, 0.071, 1); }

void VXSharePhotoView::addPushInAnimation(double duration, double, double offset) {
  for (int32_t i = 0; i < kShareTargetCount; ++i)
    if (auto* tile = viewWithTag(kTileTagBase + i)) addViewPushAnimation(*tile, duration, duration * i / 12, offset);
}

void VXSharePhotoView::addPopOutAnimation(double duration, double, double offset) {
  // k counts from the end. Tile 8 gets k = 1 and waits duration × 0.12, while tile 0 gets k = 9
  // and waits duration × 1.08, so the last tile leaves first.
  for (int32_t k = 1; k <= kShareTargetCount; ++k)
    if (auto* tile = viewWithTag(kTileTagBase + kShareTargetCount - k))
      addViewPopAnimation(*tile, duration, duration * k * 0.12, offset);
}

// The key times are the delay itself, not a fraction of the duration: the
// tile waits below for `delay` seconds of a `duration + delay` animation.
void VXSharePhotoView::addViewPushAnimation(plat::View& tile, double duration, double delay, double offset) {
  const plat::Point c = tile.center();
  // With delay 0.2 the times are 0.2, 0.84 and 1.0: the tile holds below until 0.2, rises to 15
  // points above its place by 0.84, then settles on its centre.
  const std::vector<double> times{delay, delay + (1 - delay) * 0.8, 1.0};
  // Removed on completion, so the layer falls back to its own position, which is the centre the
  // animation ends on.
  tile.layer().addAnimation(
      tileKeyframes("position", plat::animationValues<plat::Point>({{c.x, c.y + offset}, {c.x, c.y - 15}, c}), times,
                    duration + delay, plat::FillMode::Both, true),
      kMoveKey);
  tile.layer().addAnimation(tileKeyframes("opacity", plat::animationValues<double>({0.0, 1.0, 1.0}), times,
                                          duration + delay, plat::FillMode::Forwards, true),
                            kOpacityKey);
}

// Fly-out animations stay on the layers, so the tiles keep their end state
// for the short rest of the panel's life.
void VXSharePhotoView::addViewPopAnimation(plat::View& tile, double duration, double delay, double offset) {
  const plat::Point c = tile.center();
  // The tile stays put until `delay`, then drifts 5 points right and `offset` down while it fades
  // out.
  const std::vector<double> times{delay, 1.0};
  tile.layer().addAnimation(tileKeyframes("position", plat::animationValues<plat::Point>({c, {c.x + 5, c.y + offset}}),
                                          times, duration + delay, plat::FillMode::Both, false),
                            kMoveKey);
  tile.layer().addAnimation(tileKeyframes("opacity", plat::animationValues<double>({1.0, 0.0}), times,
                                          duration + delay, plat::FillMode::Forwards, false),
                            kOpacityKey);
}

}  // namespace share
