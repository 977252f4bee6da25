// The edge and feature filters against CPU references on the same bytes
// (neighbours at whole texels, edges clamped), and the detectors by what
// they find: a flat image has no edges, equal maxima keep one pixel, and
// Canny draws a one-pixel ring around a disc.
#include <gtest/gtest.h>

#include <cmath>

#include "pix/PixContext.h"
#include "pix/filters/PixAdaptiveThresholdFilter.h"
#include "pix/filters/PixBoxBlurFilter.h"
#include "pix/filters/PixCannyEdgeDetectionFilter.h"
#include "pix/filters/PixColorPackingFilter.h"
#include "pix/filters/PixDirectionalNonMaximumSuppressionFilter.h"
#include "pix/filters/PixDirectionalSobelEdgeDetectionFilter.h"
#include "pix/filters/PixLocalBinaryPatternFilter.h"
#include "pix/filters/PixNonMaximumSuppressionFilter.h"
#include "pix/filters/PixPrewittEdgeDetectionFilter.h"
#include "pix/filters/PixSobelEdgeDetectionFilter.h"
#include "pix/filters/PixThresholdEdgeDetectionFilter.h"
#include "pix/filters/PixThresholdedNonMaximumSuppressionFilter.h"
#include "pix/filters/PixWeakPixelInclusionFilter.h"
#include "pix/filters/PixXYDerivativeFilter.h"
#include "pix/filters/FilterHarness.h"

namespace pix_edge_detection_test {

using vxtest::filters::Picture;
using vxtest::filters::Rgba;

// Red-channel samples of a pixel and its eight neighbours.
struct Neighbourhood {
  float c, l, r, t, b, tl, tr, bl, br;
};

// The red channel around (x, y); "top" is the row above in texture
// coordinates (y - 1), as the neighbour-sampling vertex shader names it.
Neighbourhood around(const Picture& p, int x, int y) {
  auto v = [&](int dx, int dy) { return p.at(x + dx, y + dy)[0]; };
  return {v(0, 0), v(-1, 0), v(1, 0), v(0, -1), v(0, 1), v(-1, -1), v(1, -1), v(-1, 1), v(1, 1)};
}

// Builds a reference of the input's size by calling f on each pixel's neighbourhood. x and y are
// passed for cases that need the centre's full colour.
Picture perPixel(const Picture& in, const std::function<Rgba(const Neighbourhood&, int, int)>& f) {
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) out.at(x, y) = f(around(in, x, y), x, y);
  return out;
}

// Reproduces the luminance first pass, quantised to bytes so the gradient references read the same
// 8-bit values a stored pass would hold.
Picture luminancePass(const Picture& in) {
  return vxtest::filters::quantised(vxtest::filters::pointwise(in, [](const Rgba& c, float, float) {
    const float l = vxtest::filters::luminance(c);
    return Rgba{l, l, l, c[3]};
  }));
}

Rgba grey(float v) { return {v, v, v, 1}; }

// Grey rectangles on a grey ground: edges far from any threshold.
Picture blocks(int w, int h) {
  // 0.2 and 0.8 are whole bytes (51 and 204 of 255), while 0.55 is 140.25 of 255 and so is
  // quantised.
  Picture p(w, h, grey(0.2f));
  for (int y = 3; y <= 8; ++y)
    for (int x = 4; x <= 11; ++x) p.at(x, y) = grey(0.8f);
  for (int y = 6; y <= 12; ++y)
    for (int x = 14; x <= 18; ++x) p.at(x, y) = vxtest::filters::Picture::quantised(grey(0.55f));
  return p;
}

// Weight 2 gives Sobel and weight 1 gives Prewitt. h is the bottom row minus the top row and v is
// the right column minus the left. The grey output is their length times strength.
Rgba sobel(const Neighbourhood& n, float weight, float strength) {
  const float h = -n.tl - weight * n.t - n.tr + n.bl + weight * n.b + n.br;
  const float v = -n.bl - weight * n.l - n.tl + n.br + weight * n.r + n.tr;
  return grey(std::hypot(h, v) * strength);
}

// Strictly greater than the top, top-left, left and bottom-left neighbours, but only not less than
// the other four. Of two equal pixels in a row, the left one passes, since its right tie falls
// under >=. The right one fails on its strict left tie.
bool localMaximum(const Neighbourhood& n) {
  return n.c > n.t && n.c > n.tl && n.c > n.l && n.c > n.bl && n.c >= n.b && n.c >= n.br && n.c >= n.r &&
         n.c >= n.tr;
}

class PixEdgeDetectionTest : public vxtest::GlTest {};

TEST_F(PixEdgeDetectionTest, FiltersMatchTheirReferences) {
  // Grey inputs for the luminance-pass filters: the luminance weights add
  // up to 1, so the first pass keeps the bytes and the gradients (which
  // multiply a byte's rounding by up to 4) compare exactly.
  const Picture in = Picture::synthetic(20, 14);
  const Picture greyIn = luminancePass(in);
  // The gradient filters are fed greyIn, and their references read the same picture.
  const Picture& lum = greyIn;
  const Picture shapes = blocks(22, 16);
  const Picture shapesLum = luminancePass(shapes);
  struct Case {
    std::string name;
    std::shared_ptr<pix::PixFilter> filter;
    const Picture& input;
    Picture expected;
  };
  auto strongSobel = std::make_shared<pix::PixSobelEdgeDetectionFilter>();
  strongSobel->setEdgeStrength(2.0f);
  const std::vector<Case> cases = {
      {"Sobel", std::make_shared<pix::PixSobelEdgeDetectionFilter>(), greyIn,
       perPixel(lum, [](const Neighbourhood& n, int, int) { return sobel(n, 2, 1); })},
      {"Sobel, strength 2", strongSobel, greyIn,
       perPixel(lum, [](const Neighbourhood& n, int, int) { return sobel(n, 2, 2); })},
      {"Prewitt", std::make_shared<pix::PixPrewittEdgeDetectionFilter>(), greyIn,
       perPixel(lum, [](const Neighbourhood& n, int, int) { return sobel(n, 1, 1); })},
      {"XY derivative", std::make_shared<pix::PixXYDerivativeFilter>(), greyIn,
       perPixel(lum,
                [](const Neighbourhood& n, int, int) {
                  const float dy = -n.tl - n.t - n.tr + n.bl + n.b + n.br;
                  const float dx = -n.bl - n.l - n.tl + n.br + n.r + n.tr;
                  // Red and green hold the squared derivatives. The product is shifted by (p +
                  // 1)/2 into blue, so a flat area gives 0.5.
                  return Rgba{dx * dx, dy * dy, (dx * dy + 1) / 2, 1};
                })},
      {"threshold edges", std::make_shared<pix::PixThresholdEdgeDetectionFilter>(), shapes,
       perPixel(shapesLum,
                [](const Neighbourhood& n, int, int) {
                  // The centre cancels, leaving bottom minus top and right minus left. The 0.8
                  // block against the 0.2 ground differs by 0.6, which passes the inclusive 0.25
                  // threshold.
                  const float h = (n.c - n.t) + (n.b - n.c), v = (n.c - n.l) + (n.r - n.c);
                  return grey(std::hypot(h, v) >= 0.25f ? 1 : 0);
                })},
      {"directional Sobel", std::make_shared<pix::PixDirectionalSobelEdgeDetectionFilter>(), shapes,
       perPixel(shapes,
                [](const Neighbourhood& n, int, int) {
                  // In whole bytes, so a flat area sums to exactly 0.
                  auto q = [](float v) { return std::round(v * 255); };
                  const float gx = (-q(n.bl) - 2 * q(n.l) - q(n.tl) + q(n.br) + 2 * q(n.r) + q(n.tr)) / 255;
                  const float gy = (-q(n.tl) - 2 * q(n.t) - q(n.tr) + q(n.bl) + 2 * q(n.b) + q(n.br)) / 255;
                  const float m = std::hypot(gx, gy);
                  float nx = 0, ny = 0;
                  if (m > 0) {
                    // Each component snaps to −1, 0 or 1: floor(|g/m| + 0.617316) is 1 once |g/m|
                    // ≥ 0.382684, about sin 22.5°. A zero magnitude leaves (0, 0), stored as (0.5,
                    // 0.5).
                    nx = std::copysign(std::floor(std::fabs(gx / m) + 0.617316f), gx);
                    ny = std::copysign(std::floor(std::fabs(gy / m) + 0.617316f), gy);
                  }
                  return Rgba{m, (nx + 1) / 2, (ny + 1) / 2, 1};
                })},
      {"local binary pattern", std::make_shared<pix::PixLocalBinaryPatternFilter>(), in,
       perPixel(in,
                [](const Neighbourhood& n, int, int) {
                  // Bit k is set when neighbour k is at least the centre, starting top-right and
                  // going counter-clockwise. A flat area sets all eight bits, giving 255/255 = 1.
                  const float ns[8] = {n.tr, n.t, n.tl, n.l, n.bl, n.b, n.br, n.r};
                  int code = 0;
                  for (int k = 0; k < 8; ++k)
                    if (ns[k] >= n.c) code |= 1 << k;
                  return grey(float(code) / 255.0f);
                })},
      {"non-maximum suppression", std::make_shared<pix::PixNonMaximumSuppressionFilter>(), in,
       perPixel(in,
                [&in](const Neighbourhood& n, int x, int y) {
                  const Rgba& c = in.at(x, y);
                  // A local maximum keeps its full colour with alpha forced to 1; any other pixel
                  // becomes opaque black.
                  return localMaximum(n) ? Rgba{c[0], c[1], c[2], 1} : Rgba{0, 0, 0, 1};
                })},
      {"thresholded suppression", std::make_shared<pix::PixThresholdedNonMaximumSuppressionFilter>(), in,
       perPixel(in, [](const Neighbourhood& n, int, int) { return grey(localMaximum(n) && n.c >= 0.9f ? 1 : 0); })},
      {"weak-pixel inclusion", std::make_shared<pix::PixWeakPixelInclusionFilter>(), in,
       perPixel(in,
                [](const Neighbourhood& n, int, int) {
                  // A pixel turns white when its nine samples sum to at least 1.5 and its own
                  // value is at least 0.01. So a pixel of 0.1 passes once its neighbours lift the
                  // sum that far.
                  const float sum = n.c + n.l + n.r + n.t + n.b + n.tl + n.tr + n.bl + n.br;
                  return grey(sum >= 1.5f && n.c >= 0.01f ? 1 : 0);
                })},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(c.filter, c.input), c.expected, 1)) << c.name;
}

TEST_F(PixEdgeDetectionTest, FlatImageHasNoEdges) {
  // With one colour everywhere, every neighbour difference is exactly 0.
  const Picture flat(10, 8, Picture::quantised({0.4f, 0.6f, 0.3f, 1}));
  EXPECT_TRUE(vxtest::filters::picturesNear(
      vxtest::filters::render(std::make_shared<pix::PixSobelEdgeDetectionFilter>(), flat), Picture(10, 8, grey(0))));
  EXPECT_TRUE(vxtest::filters::picturesNear(
      vxtest::filters::render(std::make_shared<pix::PixPrewittEdgeDetectionFilter>(), flat), Picture(10, 8, grey(0))));
  EXPECT_TRUE(vxtest::filters::picturesNear(
      vxtest::filters::render(std::make_shared<pix::PixThresholdEdgeDetectionFilter>(), flat),
      Picture(10, 8, grey(0))));
  EXPECT_TRUE(vxtest::filters::picturesNear(
      vxtest::filters::render(std::make_shared<pix::PixXYDerivativeFilter>(), flat), Picture(10, 8, {0, 0, 0.5f, 1})));
  // Every neighbour equals the centre, so all eight pattern bits are set.
  EXPECT_TRUE(vxtest::filters::picturesNear(
      vxtest::filters::render(std::make_shared<pix::PixLocalBinaryPatternFilter>(), flat), Picture(10, 8, grey(1))));
  // No gradient, no direction: not the NaN of normalising a zero vector.
  EXPECT_TRUE(vxtest::filters::picturesNear(
      vxtest::filters::render(std::make_shared<pix::PixDirectionalSobelEdgeDetectionFilter>(), flat),
      Picture(10, 8, {0, 0.5f, 0.5f, 1})));
}

// Two equal maxima of 1 side by side on a 0.1 ground: localMaximum's mixed comparisons keep only
// the left one.
TEST_F(PixEdgeDetectionTest, EqualMaximaKeepTheLeftOne) {
  Picture p(8, 5, grey(0.1f));
  p.at(3, 2) = grey(1);
  p.at(4, 2) = grey(1);
  const Picture out = vxtest::filters::render(std::make_shared<pix::PixThresholdedNonMaximumSuppressionFilter>(), p);
  EXPECT_EQ(out.at(3, 2)[0], 1.0f);
  EXPECT_EQ(out.at(4, 2)[0], 0.0f);
}

TEST_F(PixEdgeDetectionTest, PackedCountsAboveOneStillPass) {
  // 300 lines: digits (44, 1, 0); decoded 300 / 255 = 1.18.
  Picture p(5, 5, {0, 0, 0, 1});
  p.at(2, 2) = {44 / 255.0f, 1 / 255.0f, 0, 1};
  p.at(1, 1) = {200 / 255.0f, 0, 0, 1};  // 200 lines: a lower maximum, 0.78
  auto filter = std::make_shared<pix::PixThresholdedNonMaximumSuppressionFilter>(pix::PixColorspacePacking::Packed);
  // The compared value is the decoded count, so a threshold above 1 can be passed: 1.18 clears
  // 1.1.
  filter->setThreshold(1.1f);
  Picture out = vxtest::filters::render(filter, p);
  EXPECT_EQ(out.at(2, 2)[0], 1.0f);
  // At 0.7, the 0.78 pixel is above the threshold, so its 0 can only come from suppression.
  filter->setThreshold(0.7f);
  out = vxtest::filters::render(filter, p);
  EXPECT_EQ(out.at(2, 2)[0], 1.0f);
  EXPECT_EQ(out.at(1, 1)[0], 0.0f);  // not a maximum: its bottom-right neighbour reads higher
}

// Gathers the red channel of each 2×2 block into one pixel's four channels, turning 16×12 into
// 8×6.
TEST_F(PixEdgeDetectionTest, ColourPackingHalvesTheFrame) {
  const Picture in = Picture::synthetic(16, 12);
  const Picture out = vxtest::filters::render(std::make_shared<pix::PixColorPackingFilter>(), in);
  ASSERT_EQ(out.width, 8);
  ASSERT_EQ(out.height, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const Rgba& c = out.at(x, y);
      EXPECT_NEAR(c[0], in.at(2 * x, 2 * y)[0], 1.5f / 255);
      EXPECT_NEAR(c[1], in.at(2 * x + 1, 2 * y)[0], 1.5f / 255);
      EXPECT_NEAR(c[2], in.at(2 * x, 2 * y + 1)[0], 1.5f / 255);
      EXPECT_NEAR(c[3], in.at(2 * x + 1, 2 * y + 1)[0], 1.5f / 255);
    }
}

TEST_F(PixEdgeDetectionTest, DirectionalSuppressionWeighsTheBand) {
  // Magnitudes along a row, gradient pointing along x (direction (1, 0)).
  Picture p(7, 3, {0, 1, 0.5f, 1});
  const float row[7] = {0.05f, 0.1f, 0.25f, 0.1f, 0.6f, 0.3f, 0.0f};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) p.at(x, y) = Picture::quantised({row[x], 1, 0.5f, 1});
  auto filter = std::make_shared<pix::PixDirectionalNonMaximumSuppressionFilter>();
  filter->setLowerThreshold(0.1f);
  filter->setUpperThreshold(0.4f);
  // At x = 2, 0.25 beats both neighbours of 0.1 and maps to (0.25 − 0.1)/(0.4 − 0.1) = 0.5. At x =
  // 4, 0.6 beats 0.1 and 0.3 and exceeds 0.4.
  const Picture out = vxtest::filters::render(filter, p);
  EXPECT_NEAR(out.at(2, 1)[0], 0.5f, 2.0f / 255);  // halfway through the band
  EXPECT_EQ(out.at(3, 1)[0], 0.0f);               // below both neighbours
  EXPECT_EQ(out.at(4, 1)[0], 1.0f);               // above the band
}

// A light disc on a dark ground, of a contrast whose gradient stays below
// 1 (a full-contrast edge saturates the 8-bit magnitude over a plateau a
// few pixels wide, which no suppression can thin).
Picture disc(int size, float radius) {
  // Pixels whose centres lie within radius take the disc value. Both levels are quantised so that
  // filter and checks read the same bytes.
  Picture p(size, size, Picture::quantised(grey(0.1f)));
  const float centre = size / 2.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (std::hypot(x + 0.5f - centre, y + 0.5f - centre) <= radius) p.at(x, y) = Picture::quantised(grey(0.35f));
  return p;
}

TEST_F(PixEdgeDetectionTest, CannyDrawsAOnePixelRingAroundADisc) {
  const int size = 48;
  const float radius = 12, centre = size / 2.0f;
  const Picture out = vxtest::filters::render(std::make_shared<pix::PixCannyEdgeDetectionFilter>(), disc(size, radius));
  int white = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float v = out.at(x, y)[0];
      // Any value other than 0 or 1 stops the test, since Canny's output must be binary.
      ASSERT_TRUE(v == 0.0f || v == 1.0f) << x << "," << y;
      if (v == 0.0f) continue;
      ++white;
      EXPECT_NEAR(std::hypot(x + 0.5f - centre, y + 0.5f - centre), radius, 2.0f) << x << "," << y;
    }
  // Closed and one pixel thick: every ray from the centre crosses it, and a
  // ring of one pixel has about 2 pi r pixels (a thicker one twice that).
  for (int degrees = 0; degrees < 360; degrees += 3) {
    // Rays every 3° sample radii from r − 2 to r + 2 in quarter steps, truncating each point to a
    // pixel.
    const float a = float(degrees) * float(M_PI) / 180;
    int hits = 0;
    for (float s = radius - 2; s <= radius + 2; s += 0.25f)
      if (out.at(int(centre + s * std::cos(a)), int(centre + s * std::sin(a)))[0] == 1.0f) ++hits;
    EXPECT_GT(hits, 0) << degrees << " degrees";
  }
  // With r = 12, 2πr ≈ 75.4, so the count must lie strictly between 52 and 113.
  EXPECT_GT(white, int(2 * M_PI * radius * 0.7));
  EXPECT_LT(white, int(2 * M_PI * radius * 1.5));
}

TEST_F(PixEdgeDetectionTest, CannyForwardsToItsStages) {
  auto canny = std::make_shared<pix::PixCannyEdgeDetectionFilter>();
  EXPECT_EQ(canny->blurRadiusInPixels(), 2.0f);
  EXPECT_EQ(canny->blurTexelSpacingMultiplier(), 1.0f);
  EXPECT_EQ(canny->upperThreshold(), 0.4f);
  EXPECT_EQ(canny->lowerThreshold(), 0.1f);
  // The texel width set on Canny survives each render unchanged. The suppression stage's width
  // follows each frame: 1/32, then 1/40.
  canny->setTexelWidth(0.125f);
  vxtest::filters::render(canny, disc(32, 8));
  EXPECT_EQ(canny->texelWidth(), 0.125f);  // frozen against the frame size
  EXPECT_NEAR(canny->nonMaximumSuppressionFilter()->texelWidth(), 1.0f / 32, 1e-7);
  vxtest::filters::render(canny, disc(40, 8));
  EXPECT_EQ(canny->texelWidth(), 0.125f);
  EXPECT_NEAR(canny->nonMaximumSuppressionFilter()->texelWidth(), 1.0f / 40, 1e-7);
}

TEST_F(PixEdgeDetectionTest, AdaptiveThresholdAgainstTheLocalMean) {
  const Picture in = blocks(24, 18);
  auto filter = std::make_shared<pix::PixAdaptiveThresholdFilter>();
  EXPECT_EQ(filter->blurRadiusInPixels(), 4.0f);
  const Picture out = vxtest::filters::render(filter, in);
  const Picture lum = luminancePass(in);
  const std::vector<float> box(5, 1.0f / 9);
  const Picture mean = vxtest::filters::quantised(vxtest::filters::separable(lum, box));
  int compared = 0;
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      // The expected output is white when the luminance is at least the local mean less 0.05;
      // margin is the distance from that boundary.
      const float margin = lum.at(x, y)[0] - (mean.at(x, y)[0] - 0.05f);
      if (std::fabs(margin) < 3.0f / 255) continue;  // too close to call through the linear fetches
      ++compared;
      EXPECT_EQ(out.at(x, y)[0], margin >= 0 ? 1.0f : 0.0f) << x << "," << y;
    }
  // More than 80% of pixels must be far enough from the boundary to be compared, so the skipping
  // cannot empty the check.
  EXPECT_GT(compared, in.width * in.height * 8 / 10);
}

}  // namespace pix_edge_detection_test
