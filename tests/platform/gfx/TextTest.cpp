#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/Font.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/TextLayout.h"
#include "platform/gfx/Transform3D.h"

using namespace plat;

namespace {

TEST(TextTest, HouseFontsResolveToTheShippedFaces) {
  // Same text, same size: the display face (Comic Neue Bold) and the
  // Japanese/Chinese/Russian stand-in (Comic Neue Light) differ from each
  // other and from the system face, and never depend on installed fonts.
  const std::string text = "Choose a Photo";
  double bold = TextLayout(text, Font("DoctorSoosBold", 28)).size().width;
  double thin = TextLayout(text, Font("MarkerFelt-Thin", 28)).size().width;
  double system = TextLayout(text, Font::systemFont(28)).size().width;
  double unknown = TextLayout(text, Font("NoSuchFontAnywhere", 28)).size().width;
  EXPECT_NE(bold, thin);
  EXPECT_NE(bold, system);
  EXPECT_EQ(unknown, system);  // unknown names fall back to the system face
  EXPECT_GT(bold, 100);
  EXPECT_LT(bold, 300);
  // Widths scale with the size (no hinting).
  double half = TextLayout(text, Font("DoctorSoosBold", 14)).size().width;
  EXPECT_NEAR(half * 2, bold, 1.0);
  EXPECT_GT(Font("DoctorSoosBold", 28).lineHeight(), 28);
}

TEST(TextTest, WrappingAndLineLimits) {
  Font f("DoctorSoosBold", 22);
  TextLayout one("one two three four five six seven", f, 100, TextAlignment::Left, LineBreakMode::WordWrap, 0);
  EXPECT_GT(one.lineCount(), 2);
  EXPECT_LE(one.size().width, 100);
  TextLayout two("one two three four five six seven", f, 100, TextAlignment::Left, LineBreakMode::TruncateTail, 2);
  EXPECT_EQ(two.lineCount(), 2);
  Size m = TextLayout::measure("one two three four five six seven", f, {100, 60});
  EXPECT_LE(m.height, 60);
}

// Red fill, then the glyph outlines stroked 6 points wide in black, as the
// outlined titles draw: pixels just outside a glyph's edge are stroke-black.
TEST(TextTest, StrokedOutlinesReachOutsideTheFill) {
  GraphicsContext gc(Size{200, 80}, 2.0);
  TextLayout l("I", Font("DoctorSoosBold", 60));
  gc.setLineWidth(6);
  gc.setStrokeColor(Color::black());
  gc.beginPath();
  l.addToPath(gc, {80, 0});
  gc.strokePath();
  l.fill(gc, {80, 0}, Color(1, 0, 0));
  auto img = gc.makeImage();
  // Scan the middle row: red inside, black on both sides of it, clear beyond.
  int y = int(l.firstBaseline() * 2) - 20;
  int firstRed = -1, lastRed = -1;
  for (int x = 0; x < img->width(); ++x) {
    RGBA8 p = img->pixelAt(x, y);
    if (p.r > 200 && p.g < 50 && p.a > 200) {
      if (firstRed < 0) firstRed = x;
      lastRed = x;
    }
  }
  ASSERT_GT(firstRed, 0);
  RGBA8 left = img->pixelAt(firstRed - 4, y), right = img->pixelAt(lastRed + 4, y);
  EXPECT_EQ(left.a, 255);
  EXPECT_LT(left.r, 30);
  EXPECT_EQ(right.a, 255);
  EXPECT_LT(right.r, 30);
  EXPECT_EQ(img->pixelAt(firstRed - 12, y).a, 0);
}

TEST(TextTest, GradientEndsAndMaskClipAtChosenPixels) {
  GraphicsContext gc(Size{100, 100}, 2.0);
  // A mask that shows only its left half.
  auto mask = Image::create(100, 100, 1);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 50; ++x) mask->setPixel(x, y, {255, 255, 255, 255});
  gc.save();
  gc.clipToMask(Rect(0, 0, 100, 100), *mask);
  gc.drawLinearGradient({{0, Color(1, 0, 0)}, {1, Color(0, 0, 1)}}, {0, 20}, {0, 80},
                        kGradientDrawsBeforeStartLocation | kGradientDrawsAfterEndLocation);
  gc.restore();
  auto img = gc.makeImage();
  EXPECT_EQ(img->pixelAt(20, 10), (RGBA8{255, 0, 0, 255}));   // before the start: start colour
  EXPECT_EQ(img->pixelAt(20, 190), (RGBA8{0, 0, 255, 255}));  // after the end: end colour
  RGBA8 mid = img->pixelAt(20, 100);
  EXPECT_NEAR(mid.r, 128, 4);
  EXPECT_NEAR(mid.b, 128, 4);
  EXPECT_EQ(img->pixelAt(150, 100).a, 0);  // masked out
}

TEST(TextTest, CapInsetImagesKeepTheirCornersAndPatternColoursTile) {
  // 10 x 10 pixels at scale 1: red 3-pixel frame, green middle.
  auto src = Image::create(10, 10, 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      bool edge = x < 3 || y < 3 || x >= 7 || y >= 7;
      src->setPixel(x, y, edge ? RGBA8{255, 0, 0, 255} : RGBA8{0, 255, 0, 255});
    }
  auto stretchy = src->resizableImage({3, 3, 3, 3}, ImageResizingMode::Stretch);
  GraphicsContext gc(Size{60, 40}, 1.0);
  gc.drawImage(Rect(0, 0, 60, 40), *stretchy);
  auto img = gc.makeImage();
  EXPECT_EQ(img->pixelAt(1, 1), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(img->pixelAt(4, 20), (RGBA8{0, 255, 0, 255}));    // the middle begins right after the 3-point cap
  EXPECT_EQ(img->pixelAt(58, 20), (RGBA8{255, 0, 0, 255}));  // right cap, unscaled
  EXPECT_EQ(img->pixelAt(30, 20), (RGBA8{0, 255, 0, 255}));

  GraphicsContext pc(Size{40, 10}, 1.0);
  pc.setFillColor(Color::pattern(src));
  pc.fillRect(Rect(0, 0, 40, 10));
  auto tiled = pc.makeImage();
  EXPECT_EQ(tiled->pixelAt(5, 5), (RGBA8{0, 255, 0, 255}));
  EXPECT_EQ(tiled->pixelAt(15, 5), (RGBA8{0, 255, 0, 255}));  // second tile
  EXPECT_EQ(tiled->pixelAt(11, 5), (RGBA8{255, 0, 0, 255}));
}

}  // namespace
