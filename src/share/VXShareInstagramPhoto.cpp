// The photo as the Instagram road hands it over: a square, marked. Runs on
// the main thread; drawing a 1024-pixel photo costs a few milliseconds.

#include <algorithm>
#include <cmath>

#include "kit/VXBundleImage.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/store/UserDefaults.h"
#include "share/VXShareObject.h"

namespace share {

std::shared_ptr<plat::Image> VXShareObject::instagramImage(const std::shared_ptr<plat::Image>& photo) {
  if (!photo) return nullptr;
  const int w = photo->width(), h = photo->height();
  if (w == h) return photo;
  // The top square of a portrait photo, the middle one of a landscape photo,
  // in the bitmap's own pixels.
  const int side = std::min(w, h);
  const double x = w > h ? (w - h) * 0.5 : 0;
  plat::GraphicsContext gc(plat::Size{double(side), double(side)}, 1.0, /*opaque=*/true);
  gc.setBlendMode(plat::BlendMode::Copy);
  gc.drawImage(plat::Rect(-x, 0, w, h), *photo);
  return addInstagramWater(gc.makeImage());
}

std::shared_ptr<plat::Image> VXShareObject::addInstagramWater(const std::shared_ptr<plat::Image>& image) {
  if (!image || plat::UserDefaults::standard().boolForKey("waterMarkOff")) return image;
  const int w = image->width(), h = image->height();
  plat::GraphicsContext gc(plat::Size{double(w), double(h)}, 1.0, /*opaque=*/true);
  gc.setInterpolationQuality(plat::InterpolationQuality::Medium);
  gc.setBlendMode(plat::BlendMode::Copy);
  gc.drawImage(plat::Rect(0, 0, w, h), *image);
  gc.setBlendMode(plat::BlendMode::Normal);
  if (auto mark = kit::VXBundleImage::named("camera_watermark.png"); mark && mark->size().width > 0) {
    // In the bottom-right corner: a quarter of the width wide, 2 % in from
    // the right and from the bottom.
    const double tw = std::floor(w * 0.25);
    const double th = tw * (mark->size().height / mark->size().width);
    gc.drawImage(plat::Rect(w * 0.98 - tw, h - h * 0.02 - th, tw, th), *mark);
  }
  return gc.makeImage();
}

}  // namespace share
