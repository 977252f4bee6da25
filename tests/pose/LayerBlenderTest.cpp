#include "pose/detail/LayerBlender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/GraphicsContext.h"
#include "support/TestEnvironment.h"

namespace {

std::shared_ptr<plat::Image> photoAt(const std::string& name, int width, int height, bool fade) {
  auto loaded = plat::Image::load(vxtest::testDataPath(name));
  if (!loaded) return nullptr;
  plat::GraphicsContext ctx(plat::Size{double(width), double(height)}, 1.0);
  ctx.setInterpolationQuality(plat::InterpolationQuality::Low);
  ctx.drawImage(plat::Rect(0, 0, width, height), **loaded);
  if (fade) {
    // Alpha from opaque (left) to nearly clear (right), so every blend
    // sees partial alpha on both sides.
    ctx.setBlendMode(plat::BlendMode::DestinationIn);
    ctx.drawLinearGradient({{0, plat::Color(0, 0, 0, 1)}, {1, plat::Color(0, 0, 0, 0.1)}}, {0, 0},
                           {double(width), 0});
  }
  return ctx.makeImage();
}

int largestDifference(const plat::Image& a, const plat::Image& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int i = 0; i < a.width() * 4; ++i)
      most = std::max(most, std::abs(int(a.data()[y * a.stride() + i]) - int(b.data()[y * b.stride() + i])));
  return most;
}

}  // namespace

// Each mode the blender draws, over rectangles that stretch, shrink, sit
// off the pixel grid and reach past the picture, against the drawing
// context drawing the same layer with the same mode.
TEST(LayerBlender, DrawsAsTheDrawingContextDoes) {
  auto base = photoAt("coffee.png", 120, 90, true);
  auto layer = photoAt("astronaut.png", 40, 30, true);
  ASSERT_TRUE(base && layer);
  const plat::BlendMode modes[] = {plat::BlendMode::Multiply, plat::BlendMode::Screen,  plat::BlendMode::Overlay,
                                   plat::BlendMode::Darken,   plat::BlendMode::Lighten, plat::BlendMode::HardLight};
  const plat::Rect rects[] = {
      {0, 0, 120, 90},           // stretched 3 times, on the grid
      {10.25, 7.6, 70.5, 41.3},  // off the grid: partial edges
      {30, 20, 20, 15},          // shrunk
      {-15.5, 60.5, 90, 45},     // past the left and bottom edges
  };
  for (auto mode : modes) {
    ASSERT_TRUE(pose::detail::layerBlenderHandles(mode));
    for (const auto& rect : rects) {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " rect " << rect.x() << "," << rect.y());
      auto expected = base->copy();
      {
        plat::GraphicsContext ctx(expected);
        ctx.setBlendMode(mode);
        ctx.setInterpolationQuality(plat::InterpolationQuality::Low);
        ctx.drawImage(rect, *layer);
      }
      auto drawn = base->copy();
      pose::detail::blendLayer(*drawn, *layer, rect, mode);
      EXPECT_LE(largestDifference(*drawn, *expected), 2);
    }
  }
  EXPECT_FALSE(pose::detail::layerBlenderHandles(plat::BlendMode::Normal));
  EXPECT_FALSE(pose::detail::layerBlenderHandles(plat::BlendMode::Color));
  EXPECT_FALSE(pose::detail::layerBlenderHandles(plat::BlendMode::SoftLight));
}
