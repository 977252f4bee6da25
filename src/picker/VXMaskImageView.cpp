/*
 * Cuts each loaded picture to the card outline by redrawing it through a bundle mask, while null
 * and the placeholder pass through unchanged.
 */
#include "picker/VXMaskImageView.h"

#include "platform/gfx/GraphicsContext.h"
#include "kit/VXBundleImage.h"

void VXMaskImageView::setImage(std::shared_ptr<plat::Image> image) {
  if (!image || image == defaultImage()) {
    VXImageView::setImage(std::move(image));
    return;
  }
  // Redrawn at the picture's own size, scale 1, in a transparent bitmap.
  plat::Size size = image->size();
  plat::GraphicsContext gc(size, 1.0, false);
  plat::Rect all(0, 0, size.width, size.height);
  // If the mask image is missing, the picture is copied unclipped.
  if (auto mask = kit::VXBundleImage::named("cover_alpha.png")) gc.clipToMask(all, *mask);
  gc.drawImage(all, *image);
  VXImageView::setImage(gc.makeImage());
}
