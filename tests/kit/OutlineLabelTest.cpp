/*
 * Renders OutlineLabel into an offscreen context at scale 2 and measures the result pixel by
 * pixel. The tests check where the outline sits vertically, which way the gradient runs, that
 * empty text draws nothing, the gradient colour rules, the stroke width reported for each
 * position, text-rect placement, and clipping of wrapped text. makeLabel gives every test a 200 by
 * 100 centred white label in a 60-point font. rowsWhere reduces an image to the first and last
 * rows that hold a matching pixel, so expectations are taken in rows and halved to points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "KitFixture.h"
#include "kit/OutlineLabel.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextLayout.h"

using kit::OutlineLabel;

namespace {

class OutlineLabelTest : public vxtest::KitTest {
 protected:
  std::shared_ptr<OutlineLabel> makeLabel(const std::string& text) {
    auto label = std::make_shared<OutlineLabel>(plat::Rect(0, 0, 200, 100));
    label->setFont(plat::Font("DoctorSoosBold", 60));
    label->setTextAlignment(plat::TextAlignment::Center);
    label->setTextColor(plat::Color::white());
    label->setText(text);
    return label;
  }
  std::shared_ptr<plat::Image> render(OutlineLabel& label) {
    // Scale 2 gives two pixel rows per point, which is why the tests halve row differences.
    plat::GraphicsContext gc(label.bounds().size, 2.0);
    label.draw(gc, label.bounds());
    return gc.makeImage();
  }
};

// Rows (in pixels) of the first and last row holding a pixel that `match` accepts.
struct Extent {
  // -1 means that no row matched.
  int top = -1, bottom = -1;
};
template <typename F>
Extent rowsWhere(const plat::Image& image, F match) {
  Extent e;
  // Scans rows from the top and leaves each row at its first match, so top is set once while
  // bottom keeps moving to the last matching row.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (match(image.pixelAt(x, y))) {
        if (e.top < 0) e.top = y;
        e.bottom = y;
        break;
      }
  return e;
}

// Near-opaque white finds the fill, while any pixel over half alpha counts as ink, fill and
// outline alike.
bool isWhite(plat::RGBA8 p) { return p.a > 250 && p.r > 250 && p.g > 250 && p.b > 250; }
bool isInk(plat::RGBA8 p) { return p.a > 128; }

TEST_F(OutlineLabelTest, OutsideOutlineDropsBelowTheFillByPointEightyFiveStrokes) {
  const double s = 4;
  // Renders a one-glyph label with a black stroke of s at the given position and returns how far
  // the outline shows above and below the white fill.
  auto gaps = [&](int position) {
    auto label = makeLabel("I");
    label->setStrokeColor(plat::Color::black());
    label->setStrokeSize(s);
    label->setStrokePosition(position);
    auto image = render(*label);
    Extent fill = rowsWhere(*image, isWhite), ink = rowsWhere(*image, isInk);
    EXPECT_GE(fill.top, 0);
    // Outline showing above and below the fill, in points.
    return std::pair{(fill.top - ink.top) / 2.0, (ink.bottom - fill.bottom) / 2.0};
  };
  auto [aboveOut, belowOut] = gaps(kit::OutlineStrokeOutside);
  // An outside outline reaches s beyond the glyph; moved down by 0.85 s it
  // shows 1.85 s below the fill and 0.15 s above it.
  EXPECT_NEAR(belowOut - aboveOut, 2 * 0.85 * s, 1.0);
  EXPECT_NEAR(belowOut, 1.85 * s, 1.0);
  auto [aboveMid, belowMid] = gaps(kit::OutlineStrokeCentered);
  EXPECT_NEAR(belowMid - aboveMid, 0, 1.0);  // a centred outline moves nothing
  // The centred case expects the outline to show a full s below the fill, s/2 + s/2.
  EXPECT_NEAR(belowMid, s / 2 + s / 2, 1.0);
}

TEST_F(OutlineLabelTest, GradientRunsFromTopToBottomOfTheText) {
  auto label = makeLabel("H");
  label->setGradientColors({plat::Color(1, 0, 0), plat::Color(0, 0, 1)});
  auto image = render(*label);
  Extent ink = rowsWhere(*image, isInk);
  // The glyph must span more than 20 rows so that the rows two in from each end lie well inside
  // it.
  ASSERT_GT(ink.bottom - ink.top, 20);
  auto rowColour = [&](int y) {
    // Sums red and blue over near-opaque pixels only, so antialiased edges do not skew the
    // balance.
    double r = 0, b = 0;
    for (int x = 0; x < image->width(); ++x) {
      auto p = image->pixelAt(x, y);
      if (p.a > 250) {
        r += p.r;
        b += p.b;
      }
    }
    return std::pair{r, b};
  };
  auto [rTop, bTop] = rowColour(ink.top + 2);
  auto [rBottom, bBottom] = rowColour(ink.bottom - 2);
  // Red leads near the top and blue near the bottom, so the first gradient colour is drawn at the
  // top.
  EXPECT_GT(rTop, bTop);
  EXPECT_GT(bBottom, rBottom);
}

TEST_F(OutlineLabelTest, EmptyTextDrawsNothingAndGradientColoursFollowTheirRules) {
  auto label = makeLabel("");
  label->setShadowColor(plat::Color::black());
  label->setShadowBlur(3);
  auto image = render(*label);
  // Any alpha above 0, even from the 3-point shadow blur, would set top; -1 shows that nothing was
  // drawn.
  EXPECT_EQ(rowsWhere(*image, [](plat::RGBA8 p) { return p.a > 0; }).top, -1);

  // A start colour alone yields two colours, with the end copying the start. Clearing the start
  // empties the list even though an end colour was set.
  label->setGradientStartColor(plat::Color(1, 0, 0));
  EXPECT_EQ(label->gradientColors().size(), 2u);
  EXPECT_EQ(label->gradientEndColor(), plat::Color(1, 0, 0));
  label->setGradientEndColor(plat::Color(0, 0, 1));
  EXPECT_EQ(label->gradientColors(), (std::vector<plat::Color>{plat::Color(1, 0, 0), plat::Color(0, 0, 1)}));
  label->setGradientStartColor(std::nullopt);
  EXPECT_TRUE(label->gradientColors().empty());

  label->setStrokeSize(3);
  label->setStrokePosition(kit::OutlineStrokeCentered);
  EXPECT_EQ(label->strokeSizeDependentOnStrokePosition(), 3);
  label->setStrokePosition(kit::OutlineStrokeInside);
  // An inside stroke reports twice the set size, 6 for 3, while a centred stroke reports it
  // unchanged.
  EXPECT_EQ(label->strokeSizeDependentOnStrokePosition(), 6);
}

TEST_F(OutlineLabelTest, TextRectFollowsAlignmentAndContentMode) {
  auto label = makeLabel("x");
  const plat::Rect content = OutlineLabel::contentRectFromBounds(plat::Rect(5, 5, 200, 100), {10, 20, 30, 40});
  // The result starts at the left and top insets (20, 10) rather than at the bounds' origin, and
  // both insets come off each size: 200 - 20 - 40 = 140 and 100 - 10 - 30 = 60.
  EXPECT_EQ(content, plat::Rect(20, 10, 140, 60));
  label->setTextAlignment(plat::TextAlignment::Right);
  // Right alignment puts the text at the content's right edge minus its width, 160 - 50.5 = 109.5,
  // floored to 109. Centring 51 in 140 gives 20 + 44.5, floored to 64.
  EXPECT_EQ(label->textRectFromContentRect(content, {50.5, 20}).x(), std::floor(20 + 140 - 50.5));
  label->setTextAlignment(plat::TextAlignment::Center);
  EXPECT_EQ(label->textRectFromContentRect(content, {51, 20}).x(), std::floor(20 + 44.5));
  label->setContentMode(plat::ContentMode::Top);
  // Top mode puts the text at y 70 - 20 = 50, and Bottom mode at the content's y, 10.
  EXPECT_EQ(label->textRectFromContentRect(content, {51, 20}).y(), 10 + 60 - 20);
  label->setContentMode(plat::ContentMode::Bottom);
  EXPECT_EQ(label->textRectFromContentRect(content, {51, 20}).y(), 10);
  label->setContentMode(plat::ContentMode::Center);
  // Taller than the content: keeps its height, y still follows the mode.
  const plat::Rect tall = label->textRectFromContentRect(content, {51, 100});
  EXPECT_EQ(tall.height(), 100);
  // Centring a 100-tall text in 60 gives 10 + (60 - 100) / 2 = -10.
  EXPECT_EQ(tall.y(), 10 - 20);
  // Codes 1 and 2 swap, and an unknown code such as 7 gives 0.
  EXPECT_EQ(OutlineLabel::CTTextAlignmentFromNSTextAlignment(1), 2);
  EXPECT_EQ(OutlineLabel::CTTextAlignmentFromNSTextAlignment(2), 1);
  EXPECT_EQ(OutlineLabel::CTTextAlignmentFromNSTextAlignment(7), 0);
}

}  // namespace

namespace {

TEST_F(OutlineLabelTest, WrappedTextThatDoesNotFitDrawsOnlyTheWholeLinesMeasured) {
  const std::string text = "Wide words wrap here";
  // Each pass repeats the check with and without a centred outline, so the clipping holds for both
  // ways of drawing.
  for (bool outlined : {false, true}) {
    SCOPED_TRACE(outlined);
    auto label = makeLabel(text);
    if (outlined) {
      label->setStrokeColor(plat::Color::black());
      label->setStrokeSize(2);
      label->setStrokePosition(kit::OutlineStrokeCentered);
    }
    // The text must wrap at 200 points yet measure shorter than 100, so only part of it fits.
    ASSERT_GE(plat::TextLayout(text, label->font(), 200).lineCount(), 2) << "the text must wrap";
    // The label measures whole lines only: here one, centred in 100 points.
    const plat::Size measured = plat::TextLayout::measure(text, label->font(), {200, 100});
    ASSERT_LT(measured.height, 100);
    // top is where the measured block starts when centred. 100 - top is at least the block's lower
    // edge, so ink past that many points, doubled to pixels plus a 4-pixel allowance, would be the
    // next line.
    const double top = std::floor((100 - measured.height) / 2);
    auto image = render(*label);
    Extent ink = rowsWhere(*image, isInk);
    ASSERT_GE(ink.top, 0);
    // Nothing of the next line shows below the measured one (2 pixels a point).
    EXPECT_LE(ink.bottom, static_cast<int>((100 - top) * 2) + 4);
  }
}

}  // namespace
