/*
 * Shows either the given image or a copy blurred by the countdown digits' tent blur, which is
 * drawn into a graphics context on that copy.
 */
#include "camera/VXiOS7BlurView.h"

#include "camera/VXiOS7DownNumber.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"

namespace camera {

VXiOS7BlurView::VXiOS7BlurView(const plat::Rect& frame, const std::shared_ptr<plat::Image>& image, float blur)
    : plat::ImageView(frame) {
  setBlurSize(blur, image);
}

void VXiOS7BlurView::setBlurSize(float blur, const std::shared_ptr<plat::Image>& image) {
  blurSize_ = blur;
  // `blurSize_` is kept even when no image is given, in which case a null image is shown.
  setImage(blur == 0 ? image : blurryImage(image, blur));
}

std::shared_ptr<plat::Image> VXiOS7BlurView::blurryImage(const std::shared_ptr<plat::Image>& image, float level) {
  if (!image) return nullptr;
  auto copy = image->copy();
  // The blur is drawn into the copy, so the caller's image is left untouched.
  plat::GraphicsContext gc(copy);
  VXiOS7DownNumber::blurryContext(gc, level);
  return copy;
}

}  // namespace camera
