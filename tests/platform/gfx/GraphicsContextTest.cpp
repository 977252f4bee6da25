/*
 * Draws small scenes into an offscreen GraphicsContext and reads pixels back from the image
 * makeImage returns. This checks scale, mask clipping, gradients, strokes, shadows, blend modes,
 * alpha and image interpolation. Sizes and rects are in points, while pixelAt takes pixel indices,
 * which are points times the context's scale.
 */
#include <gtest/gtest.h>

#include "platform/gfx/GraphicsContext.h"

using namespace plat;

namespace {

// At scale 2, a 10-point context is 20 pixels wide and the 5-point fill ends at pixel 10, so pixel
// 9 is red and pixel 10 is untouched.
TEST(GraphicsContext, FillsAtTheImageScale) {
  GraphicsContext g(Size{10, 10}, 2.0);
  g.setFillColor(Color{1, 0, 0, 1});
  g.fillRect(Rect(0, 0, 5, 10));
  auto img = g.makeImage();
  ASSERT_EQ(img->width(), 20);
  EXPECT_EQ(img->pixelAt(9, 10), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(img->pixelAt(10, 10).a, 0);
}

// The 2 by 1 mask stretches over the 20-point width. Its white left pixel lets the fill through
// and its black right one blocks it. The sampled pixels sit away from the middle, where the two
// meet.
TEST(GraphicsContext, ClipToLuminanceMaskShowsOnlyTheWhitePart) {
  auto mask = Image::create(2, 1);
  mask->setPixel(0, 0, RGBA8{255, 255, 255, 255});
  mask->setPixel(1, 0, RGBA8{0, 0, 0, 255});
  GraphicsContext g(Size{20, 10}, 1.0);
  g.clipToMask(Rect(0, 0, 20, 10), *mask);
  g.setFillColor(Color{0, 0, 1, 1});
  g.fillRect(Rect(0, 0, 20, 10));
  auto img = g.makeImage();
  EXPECT_GT(img->pixelAt(2, 5).a, 240);
  EXPECT_LT(img->pixelAt(17, 5).a, 15);
}

TEST(GraphicsContext, LinearGradientEndsAndUnextendedBands) {
  GraphicsContext g(Size{100, 10}, 1.0);
  std::vector<GradientStop> stops{{0, Color{1, 0, 0, 1}}, {1, Color{0, 0, 1, 1}}};
  g.drawLinearGradient(stops, Point{20, 0}, Point{80, 0});
  auto img = g.makeImage();
  EXPECT_EQ(img->pixelAt(5, 5).a, 0);   // before the start: not drawn
  EXPECT_EQ(img->pixelAt(95, 5).a, 0);  // after the end: not drawn
  EXPECT_GT(img->pixelAt(21, 5).r, 240);
  EXPECT_GT(img->pixelAt(79, 5).b, 240);
  // With both extend flags, the first and last stop colours fill the bands outside 20 to 80.
  GraphicsContext h(Size{100, 10}, 1.0);
  h.drawLinearGradient(stops, Point{20, 0}, Point{80, 0},
                       kGradientDrawsBeforeStartLocation | kGradientDrawsAfterEndLocation);
  auto full = h.makeImage();
  EXPECT_EQ(full->pixelAt(5, 5), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(full->pixelAt(95, 5), (RGBA8{0, 0, 255, 255}));
}

// A 4-wide stroke centred on the edge at x = 10 covers 8 to 12, lying half over the fill drawn
// before it.
TEST(GraphicsContext, StrokeLiesOutsideAndInsideTheFillEdge) {
  GraphicsContext g(Size{40, 40}, 1.0);
  g.setFillColor(Color{0, 1, 0, 1});
  g.setStrokeColor(Color{0, 0, 0, 1});
  g.setLineWidth(4);
  g.addRect(Rect(10, 10, 20, 20));
  g.fillPath();
  g.addRect(Rect(10, 10, 20, 20));
  g.strokePath();
  auto img = g.makeImage();
  EXPECT_EQ(img->pixelAt(9, 20), (RGBA8{0, 0, 0, 255}));   // outside half of the stroke
  EXPECT_EQ(img->pixelAt(11, 20), (RGBA8{0, 0, 0, 255}));  // inside half
  EXPECT_EQ(img->pixelAt(20, 20), (RGBA8{0, 255, 0, 255}));
}

TEST(GraphicsContext, ShadowFallsAtItsOffsetAndBlendModesApply) {
  GraphicsContext g(Size{40, 40}, 1.0);
  // With no blur, the shadow is the rect moved 10 down and right, spanning 15 to 25 and lying
  // under the white fill.
  g.setShadow(Size{10, 10}, 0, Color{0, 0, 0, 1});
  g.setFillColor(Color{1, 1, 1, 1});
  g.fillRect(Rect(5, 5, 10, 10));
  auto img = g.makeImage();
  EXPECT_EQ(img->pixelAt(10, 10), (RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(img->pixelAt(22, 22), (RGBA8{0, 0, 0, 255}));
  EXPECT_EQ(img->pixelAt(35, 35).a, 0);

  GraphicsContext m(Size{4, 4}, 1.0);
  m.setFillColor(Color{1, 0.5, 1, 1});
  m.fillRect(Rect(0, 0, 4, 4));
  // Multiply takes the product of each channel: (1, 0.5, 1) times (0.5, 1, 0) gives (0.5, 0.5, 0),
  // about 128, 128, 0.
  m.setBlendMode(BlendMode::Multiply);
  m.setFillColor(Color{0.5, 1, 0, 1});
  m.fillRect(Rect(0, 0, 4, 4));
  RGBA8 p = m.makeImage()->pixelAt(1, 1);
  EXPECT_NEAR(p.r, 128, 2);
  EXPECT_NEAR(p.g, 128, 2);
  EXPECT_NEAR(p.b, 0, 2);
}

TEST(GraphicsContext, ShadowedDrawingKeepsTheScaleAndTransform) {
  // At scale 2 and under a translation, a shadowed fill lands where an
  // unshadowed one would, with its shadow offset in points.
  GraphicsContext g(Size{40, 40}, 2.0);
  g.translate(10, 0);
  g.setShadow(Size{0, 10}, 0, Color{0, 0, 0, 1});
  g.setFillColor(Color{1, 1, 1, 1});
  g.fillRect(Rect(5, 5, 10, 10));
  auto img = g.makeImage();
  // Translated by 10 and scaled by 2, the rect spans points 15 to 25 across, and pixel (40, 20) is
  // point (20, 10).
  EXPECT_EQ(img->pixelAt(40, 20), (RGBA8{255, 255, 255, 255}));  // (20, 10) in points
  EXPECT_EQ(img->pixelAt(40, 44), (RGBA8{0, 0, 0, 255}));        // the shadow, 10 points lower
  EXPECT_EQ(img->pixelAt(12, 12).a, 0);                          // nothing at the untransformed place
}

TEST(GraphicsContext, GlobalAlphaAndImagesDrawScaled) {
  auto src = Image::create(1, 1);
  src->setPixel(0, 0, RGBA8{0, 0, 255, 255});
  GraphicsContext g(Size{10, 10}, 1.0);
  g.setAlpha(0.5);
  g.drawImage(Rect(0, 0, 10, 10), *src);
  // pixelAt gives straight colour, so half alpha shows as alpha near 128 with blue still at 255.
  RGBA8 p = g.makeImage()->pixelAt(9, 9);
  EXPECT_NEAR(p.a, 128, 2);
  EXPECT_EQ(p.b, 255);
}

}  // namespace

// Each source pixel covers 4 of the 8. Pixel 3 is the last red one, which smoothing mixes with the
// blue beyond it.
TEST(GraphicsContextInterpolation, NoneKeepsPixelsSharpWhenScaledUp) {
  auto src = plat::Image::create(2, 1);
  src->setPixel(0, 0, {255, 0, 0, 255});
  src->setPixel(1, 0, {0, 0, 255, 255});
  for (auto [quality, sharp] : {std::pair{plat::InterpolationQuality::None, true},
                                std::pair{plat::InterpolationQuality::Default, false}}) {
    plat::GraphicsContext ctx(plat::Size{8, 1}, 1.0);
    ctx.setInterpolationQuality(quality);
    ctx.drawImage(plat::Rect(0, 0, 8, 1), *src);
    auto img = ctx.makeImage();
    // Just left of the middle: pure red only without smoothing.
    EXPECT_EQ(img->pixelAt(3, 0) == (plat::RGBA8{255, 0, 0, 255}), sharp);
  }
}
