#include <gtest/gtest.h>

#include <vector>

#include "ArtworkCanvas.h"
#include "platform/gfx/Image.h"

namespace {

// The runs of fill-coloured (near white) pixels down the top column of a
// title drawn white on navy with an outline, at the filter icons' size and
// the screen's scale 2: their lengths, and the gaps between them.
struct Column {
  std::vector<int> runs;
  std::vector<int> gaps;
};

Column middleColumn(const char* text) {
  const plat::Size size{40, 40};
  plat::GraphicsContext gc(size, 2.0, true);
  gc.setFillColor(plat::Color::rgb(240, 100, 140));
  gc.fillRect(plat::Rect(0, 0, size.width, size.height));
  artwork::drawOutlinedTitle(gc, text, {20, 20}, 11, plat::Color::white(), plat::Color::rgb(14, 40, 69), 2);
  auto image = gc.makeImage();
  // The column through the middle of the glyph's topmost ink (a dot's
  // centre, the top of a stem).
  int x = -1;
  for (int y = 0; y < image->height() && x < 0; ++y) {
    int left = -1, right = -1;
    for (int px = 0; px < image->width(); ++px)
      if (image->pixelAt(px, y).g > 200) right = px, left = left < 0 ? px : left;
    if (left >= 0) x = (left + right) / 2;
  }
  Column column;
  int run = 0, gap = 0;
  for (int y = 0; y < image->height(); ++y) {
    if (image->pixelAt(x, y).g > 200) {
      if (run == 0 && !column.runs.empty()) column.gaps.push_back(gap);
      ++run;
      gap = 0;
    } else {
      if (run > 0) column.runs.push_back(run);
      run = 0;
      ++gap;
    }
  }
  return column;
}

TEST(OutlinedTitle, EachGlyphKeepsItsShapeUnderTheOutline) {
  // An i and a j keep their dots clear of their stems: at least two pixels
  // of outline between them, or a scaled-down screen reads "tulip" as "tullp".
  for (const char* dotted : {"i", "j"}) {
    const Column c = middleColumn(dotted);
    ASSERT_EQ(c.runs.size(), 2u) << dotted << ": the dot merges with the stem";
    EXPECT_GE(c.gaps[0], 2) << dotted;
    EXPECT_LT(c.runs[0], c.runs[1]) << dotted << ": the dot comes first";
  }
  // An l is one stroke: the outline adds no break to it.
  EXPECT_EQ(middleColumn("l").runs.size(), 1u);
}

}  // namespace
