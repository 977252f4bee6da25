/*
 * Draws a progress bar from three images aligned to the bottom edge: the track across the full
 * width, the filled part growing from x 2, and the fish. The fish's left edge sits 6 points behind
 * the end of the filled part. After construction, only setProgress moves the filled part and the
 * fish.
 */
#include "kit/VXProgressView.h"

#include <algorithm>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/ui/ImageView.h"

namespace kit {

namespace {

std::shared_ptr<plat::Image> trackImage(const char* name) {
  auto image = plat::imageNamed(name);
  return image ? image->resizableImage(plat::EdgeInsets{0, 10, 0, 10}) : nullptr;
}

// A missing image gives a height of 0, so its view sits at the bottom with no height.
double heightOf(const std::shared_ptr<plat::ImageView>& view) {
  return view->image() ? view->image()->size().height : 0;
}

}  // namespace

VXProgressView::VXProgressView(const plat::Rect& frame) : plat::View(frame) {
  setBackgroundColor(plat::Color::clear());
  const double w = bounds().width(), h = bounds().height();
  backgroundImageView_ = std::make_shared<plat::ImageView>(trackImage("loading_bg.png"));
  backgroundImageView_->setFrame(plat::Rect(0, h - heightOf(backgroundImageView_), w, heightOf(backgroundImageView_)));
  progressImageView_ = std::make_shared<plat::ImageView>(trackImage("loading_progress.png"));
  progressImageView_->setFrame(plat::Rect(2, h - heightOf(progressImageView_), 0, heightOf(progressImageView_)));
  indatorImageView_ = std::make_shared<plat::ImageView>(plat::imageNamed("loading_fish.png"));
  // Uses the size the fish's frame has after construction, since no size is given here.
  const plat::Size fish = indatorImageView_->frame().size;
  indatorImageView_->setFrame(plat::Rect(2, h - fish.height, fish.width, fish.height));
  addSubview(backgroundImageView_);
  addSubview(progressImageView_);
  addSubview(indatorImageView_);
}

void VXProgressView::setProgress(double progress) {
  progress_ = std::min(progress, 1.0);
  const double w = bounds().width(), h = bounds().height();
  // With a width of 200, progress 0.5 fills 40 + 80 = 120 and progress 0 fills 40. Values negative
  // enough to come out below 2 are held at 2.
  const double filled = std::max(2.0, 0.2 * w + 0.8 * w * progress_);
  const double ph = progressImageView_->frame().height();
  progressImageView_->setFrame(plat::Rect(2, h - ph, filled, ph));
  const plat::Rect p = progressImageView_->frame();
  const plat::Size fish = indatorImageView_->frame().size;
  // When the filled part ends at 2 + 120 = 122, the fish starts at 116.
  indatorImageView_->setFrame(plat::Rect(p.x() + p.width() - 6, h - fish.height, fish.width, fish.height));
}

}  // namespace kit
