#include "pose/detail/LayerBlender.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/GraphicsContext.h"
#include "pose/TestPictures.h"

using posetest::faded;
using posetest::photoAt;

// Each mode the blender draws, over rectangles that stretch, shrink, sit
// off the pixel grid and reach past the picture, against the drawing
// context drawing the same layer with the same mode.
TEST(LayerBlender, DrawsAsTheDrawingContextDoes) {
  // Alpha from opaque (left) to nearly clear (right), so every blend sees
  // partial alpha on both sides.
  auto basePhoto = photoAt("coffee.png", 120, 90), layerPhoto = photoAt("astronaut.png", 40, 30);
  ASSERT_TRUE(basePhoto && layerPhoto);
  auto base = faded(*basePhoto, 0.1), photoLayer = faded(*layerPhoto, 0.1);
  // Pose artwork is mostly flat: the same layer with its top half one
  // translucent colour between clear bands and clear rows, so that samples
  // fall wholly inside flat areas, wholly inside clear ones, and across
  // their borders.
  auto flatLayer = photoLayer->copy();
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool clear = x < 4 || x >= 30 || y == 6 || y == 7;
      flatLayer->setPixel(x, y, clear ? plat::RGBA8{0, 0, 0, 0} : plat::RGBA8{200, 90, 30, 170});
    }
  const plat::BlendMode modes[] = {plat::BlendMode::Multiply, plat::BlendMode::Screen,  plat::BlendMode::Overlay,
                                   plat::BlendMode::Darken,   plat::BlendMode::Lighten, plat::BlendMode::HardLight};
  const plat::Rect rects[] = {
      {0, 0, 120, 90},           // stretched 3 times, on the grid
      {10.25, 7.6, 70.5, 41.3},  // off the grid: partial edges
      {30, 20, 20, 15},          // shrunk
      {-15.5, 60.5, 90, 45},     // past the left and bottom edges
  };
  for (const auto& layer : {photoLayer, flatLayer}) {
    for (auto mode : modes) {
      for (const auto& rect : rects) {
        ASSERT_TRUE(pose::detail::layerBlenderHandles(mode, *layer, rect));
        SCOPED_TRACE(testing::Message() << (layer == flatLayer ? "flat " : "photo ") << "mode " << int(mode) << " rect "
                                        << rect.x() << "," << rect.y());
        auto expected = base->copy();
        {
          plat::GraphicsContext ctx(expected);
          ctx.setBlendMode(mode);
          ctx.setInterpolationQuality(plat::InterpolationQuality::Low);
          ctx.drawImage(rect, *layer);
        }
        auto drawn = base->copy();
        pose::detail::blendLayer(*drawn, *layer, rect, mode);
        EXPECT_LE(posetest::difference(*drawn, *expected).most, 2);
      }
    }
  }
}

// What it leaves to the drawing context: other modes, and rectangles from
// a pose's boxes that are far off, empty, not numbers, or stretch a
// texture beyond what its fixed-point sums hold.
TEST(LayerBlender, LeavesTheRestToTheDrawingContext) {
  auto layer = photoAt("astronaut.png", 40, 30);
  ASSERT_TRUE(layer);
  const plat::Rect fine(0, 0, 120, 90);
  EXPECT_TRUE(pose::detail::layerBlenderHandles(plat::BlendMode::Screen, *layer, fine));
  for (auto mode : {plat::BlendMode::Normal, plat::BlendMode::Color, plat::BlendMode::SoftLight,
                    plat::BlendMode::ColorDodge, plat::BlendMode::ColorBurn})
    EXPECT_FALSE(pose::detail::layerBlenderHandles(mode, *layer, fine)) << int(mode);
  const double nan = std::nan("");
  const plat::Rect odd[] = {{1e30, 0, 120, 90}, {0, -5e6, 120, 90}, {0, 0, 1e12, 90},  {0, 0, 0, 90},
                            {0, 0, 120, -3},    {nan, 0, 120, 90},  {0, 0, 0.01, 90}, {0, 0, 120, 1e6}};
  for (const auto& rect : odd)
    EXPECT_FALSE(pose::detail::layerBlenderHandles(plat::BlendMode::Screen, *layer, rect))
        << rect.x() << " " << rect.y() << " " << rect.width() << " " << rect.height();
}
