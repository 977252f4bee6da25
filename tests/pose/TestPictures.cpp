/*
 * Draws the pictures the pose tests derive from shared photos, each into a fresh GraphicsContext
 * at scale 1 that is returned as an image, and compares two pictures byte by byte.
 */
#include "pose/TestPictures.h"

#include <cstdlib>

#include "platform/gfx/GraphicsContext.h"
#include "support/TestEnvironment.h"

namespace posetest {

std::shared_ptr<plat::Image> photoAt(const std::string& name, int width, int height) {
  auto loaded = plat::Image::load(vxtest::testDataPath(name));
  if (!loaded) return nullptr;
  plat::GraphicsContext ctx(plat::Size{double(width), double(height)}, 1.0);
  ctx.setInterpolationQuality(plat::InterpolationQuality::Low);
  ctx.drawImage(plat::Rect(0, 0, width, height), **loaded);
  return ctx.makeImage();
}

std::shared_ptr<plat::Image> faded(const plat::Image& picture, double rightAlpha, bool downwards) {
  const double w = picture.width(), h = picture.height();
  plat::GraphicsContext ctx(plat::Size{w, h}, 1.0);
  ctx.drawImage(plat::Rect(0, 0, w, h), picture);
  // DestinationIn keeps the photo's colour and multiplies its alpha by the gradient's, so the
  // opacity follows the ramp from 1 down to rightAlpha.
  ctx.setBlendMode(plat::BlendMode::DestinationIn);
  ctx.drawLinearGradient({{0, plat::Color(0, 0, 0, 1)}, {1, plat::Color(0, 0, 0, rightAlpha)}}, {0, 0},
                         downwards ? plat::Point{0, h} : plat::Point{w, 0});
  return ctx.makeImage();
}

std::shared_ptr<plat::Image> spot(int width, int height, const plat::Color& color) {
  plat::GraphicsContext ctx(plat::Size{double(width), double(height)}, 1.0);
  plat::Color clear = color;
  clear.a = 0;
  // Drawing after the end location paints the clear end colour past the radius, so the corners
  // outside the circle stay clear.
  ctx.drawRadialGradient({{0, color}, {1, clear}}, {width / 2.0, height / 2.0}, 0, {width / 2.0, height / 2.0},
                         width / 2.0, plat::kGradientDrawsAfterEndLocation);
  return ctx.makeImage();
}

Difference difference(const plat::Image& a, const plat::Image& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y) {
    const uint8_t* ra = a.data() + size_t(y) * a.stride();
    const uint8_t* rb = b.data() + size_t(y) * b.stride();
    // Only a's width and height are walked, with each row start taken from each image's own
    // stride. Index i is pixel i / 4, channel i % 4, and the strict greater-than keeps the first
    // place where the largest difference occurs.
    for (int i = 0; i < a.width() * 4; ++i) {
      int diff = std::abs(int(ra[i]) - int(rb[i]));
      if (diff > d.most) d = {diff, i / 4, y, i % 4};
    }
  }
  return d;
}

}  // namespace posetest
