// The stylize filters against CPU references on the same bytes (neighbours
// at whole texels, edges clamped), and by meaning where the answer is plain:
// a flat picture draws no outlines, white gets no hatching, a Kuwahara
// radius of 0 keeps the picture.
#include <gtest/gtest.h>

#include <cmath>

#include "pix/PixContext.h"
#include "pix/filters/FilterHarness.h"
#include "pix/filters/PixCrosshatchFilter.h"
#include "pix/filters/PixKuwaharaFilter.h"
#include "pix/filters/PixKuwaharaRadius3Filter.h"
#include "pix/filters/PixSketchFilter.h"
#include "pix/filters/PixSmoothToonFilter.h"
#include "pix/filters/PixThresholdSketchFilter.h"
#include "pix/filters/PixToonFilter.h"

namespace pix_stylize_test {

using vxtest::filters::centre;
using vxtest::filters::Picture;
using vxtest::filters::picturesNear;
using vxtest::filters::Rgba;

Rgba opaqueGrey(float v) { return {v, v, v, 1}; }

// The Sobel magnitude of the red channel around (x, y), edges clamped; "top"
// is the row above in texture coordinates (y - 1).
float sobelMagnitude(const Picture& p, int x, int y) {
  auto r = [&](int dx, int dy) { return p.at(x + dx, y + dy)[0]; };
  const float h = -r(-1, -1) - 2 * r(0, -1) - r(1, -1) + r(-1, 1) + 2 * r(0, 1) + r(1, 1);
  const float v = -r(-1, 1) - 2 * r(-1, 0) - r(-1, -1) + r(1, 1) + 2 * r(1, 0) + r(1, -1);
  return std::hypot(h, v);
}

Picture perPixel(const Picture& in, const std::function<Rgba(int, int)>& f) {
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) out.at(x, y) = f(x, y);
  return out;
}

// Coloured blocks on a dark ground: red steps far from any threshold.
Picture colourBlocks() {
  Picture p(24, 16, Picture::quantised({0.1f, 0.3f, 0.5f, 0.8f}));
  for (int y = 3; y <= 8; ++y)
    for (int x = 4; x <= 11; ++x) p.at(x, y) = Picture::quantised({0.83f, 0.42f, 0.07f, 1});
  for (int y = 6; y <= 12; ++y)
    for (int x = 14; x <= 20; ++x) p.at(x, y) = Picture::quantised({0.57f, 0.91f, 0.36f, 0.6f});
  return p;
}

Rgba posterised(const Rgba& c, float levels) {
  Rgba out = c;
  for (size_t k = 0; k < 3; ++k) out[k] = std::floor(c[k] * levels + 0.5f) / levels;
  return out;
}

// Grey pictures keep their bytes through the luminance pass (its weights
// add up to 1).
Picture greyOf(const Picture& in) {
  return vxtest::filters::quantised(vxtest::filters::pointwise(in, [](const Rgba& c, float, float) {
    const float l = vxtest::filters::luminance(c);
    return Rgba{l, l, l, 1};
  }));
}

class PixStylizeTest : public vxtest::GlTest {};

TEST_F(PixStylizeTest, ToonPosterisesAndOutlines) {
  const Picture in = colourBlocks();
  auto toon = std::make_shared<pix::PixToonFilter>();
  toon->setQuantizationLevels(4);
  const Picture expected = perPixel(in, [&](int x, int y) {
    const Rgba c = posterised(in.at(x, y), 4);
    return sobelMagnitude(in, x, y) < 0.2f ? c : Rgba{0, 0, 0, c[3]};
  });
  EXPECT_TRUE(picturesNear(vxtest::filters::render(toon, in), expected, 1));

  // Flat: posterised, no outlines.
  const Picture flat(10, 8, Picture::quantised({0.33f, 0.61f, 0.12f, 1}));
  EXPECT_TRUE(picturesNear(vxtest::filters::render(toon, flat),
                           vxtest::filters::pointwise(flat, [](const Rgba& c, float, float) { return posterised(c, 4); }),
                           1));

  // The smooth toon group hands its parameters to its stages and reads them back.
  auto smooth = std::make_shared<pix::PixSmoothToonFilter>();
  EXPECT_EQ(smooth->threshold(), 0.2f);
  smooth->setThreshold(0.5f);
  smooth->setQuantizationLevels(4);
  EXPECT_EQ(smooth->threshold(), 0.5f);
  EXPECT_EQ(smooth->blurRadiusInPixels(), 2.0f);
  auto flatOut = vxtest::filters::render(std::static_pointer_cast<pix::PixInput>(smooth), *smooth, flat);
  EXPECT_TRUE(picturesNear(flatOut,
                           vxtest::filters::pointwise(flat, [](const Rgba& c, float, float) { return posterised(c, 4); }),
                           1));
}

TEST_F(PixStylizeTest, SketchesDrawDarkLinesOnWhite) {
  const Picture grey = greyOf(Picture::synthetic(20, 14));
  auto sketch = std::make_shared<pix::PixSketchFilter>();
  EXPECT_TRUE(picturesNear(vxtest::filters::render(sketch, grey),
                           perPixel(grey, [&](int x, int y) { return opaqueGrey(1 - sobelMagnitude(grey, x, y)); }),
                           1));
  const Picture flat(10, 8, opaqueGrey(0.4f));
  EXPECT_TRUE(picturesNear(vxtest::filters::render(sketch, flat), Picture(10, 8, opaqueGrey(1)), 0));

  // Thresholded on the full eight-neighbour magnitude: blocks whose edges
  // lie far from the threshold.
  const Picture blocks = greyOf(colourBlocks());
  auto thresholdSketch = std::make_shared<pix::PixThresholdSketchFilter>();
  thresholdSketch->setThreshold(0.5f);
  EXPECT_TRUE(picturesNear(
      vxtest::filters::render(thresholdSketch, blocks),
      perPixel(blocks, [&](int x, int y) { return opaqueGrey(sobelMagnitude(blocks, x, y) >= 0.5f ? 0 : 1); }), 0));
}

TEST_F(PixStylizeTest, CrosshatchDrawsOneLineFamilyPerLuminanceBand) {
  // Luminance bands: white, 0.8, 0.6, 0.4 and black, in columns.
  Picture in(50, 40);
  const float bands[5] = {1.0f, 0.8f, 0.6f, 0.4f, 0.0f};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) in.at(x, y) = Picture::quantised(opaqueGrey(bands[x / 10]));
  auto hatch = std::make_shared<pix::PixCrosshatchFilter>();
  hatch->setCrossHatchSpacing(0.1f);
  hatch->setLineWidth(0.02f);
  const Picture out = vxtest::filters::render(hatch, in);
  int compared = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      // A grey's luminance is the grey itself (the weights add up to 1).
      const float u = centre(x, 50), v = centre(y, 40), l = in.at(x, y)[0];
      // A line test is undecided where the coordinate lies at a line's edge.
      bool undecided = false;
      auto onLine = [&](float t) {
        const float m = t - 0.1f * std::floor(t / 0.1f);
        if (std::fabs(m - 0.02f) < 1e-4f || m < 1e-4f || 0.1f - m < 1e-4f) undecided = true;
        return m <= 0.02f;
      };
      const bool black = (l < 1.0f && onLine(u + v)) || (l < 0.75f && onLine(u - v)) ||
                         (l < 0.5f && onLine(u + v - 0.05f)) || (l < 0.3f && onLine(u - v - 0.05f));
      if (undecided) continue;
      ++compared;
      const float want = black ? 0.0f : 1.0f;
      ASSERT_NEAR(out.at(x, y)[0], want, 1 / 255.0f) << x << "," << y;
      ASSERT_EQ(out.at(x, y)[3], 1.0f);
    }
  EXPECT_GT(compared, 1500);
  // White gets no hatching at all.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(out.at(x, y)[0], 1.0f);

  pix::dispatchSyncOnContextQueue([&] { hatch->setInputSize({640, 480}, 0); });
  hatch->setCrossHatchSpacing(0);
  EXPECT_EQ(hatch->crossHatchSpacing(), 1.0f / 640);
}

// Kuwahara along a row: on a 768-wide picture whose columns are flat, the
// filter's fixed step of 1 / 768 is one texel across and nothing down, so
// the windows are the r + 1 columns left or right of the pixel. Returns the
// mean of the calmer side (left on a tie), or both means when their
// variances are too close to tell apart in float.
std::vector<Rgba> kuwaharaChoices(const Picture& in, int x, int r) {
  std::array<Rgba, 2> mean{};
  std::array<float, 2> sigma{};
  for (int side = 0; side < 2; ++side) {
    Rgba m{}, s{};
    for (int i = 0; i <= r; ++i) {
      const Rgba& c = in.at(side == 0 ? x - i : x + i, 0);
      for (size_t k = 0; k < 3; ++k) {
        m[k] += c[k];
        s[k] += c[k] * c[k];
      }
    }
    for (size_t k = 0; k < 3; ++k) {
      m[k] /= static_cast<float>(r + 1);
      sigma[static_cast<size_t>(side)] += std::fabs(s[k] / static_cast<float>(r + 1) - m[k] * m[k]);
    }
    m[3] = 1;
    mean[static_cast<size_t>(side)] = m;
  }
  if (std::fabs(sigma[0] - sigma[1]) < 1e-4f) return {mean[0], mean[1]};
  return {sigma[1] < sigma[0] ? mean[1] : mean[0]};
}

bool oneOf(const Rgba& got, const std::vector<Rgba>& choices) {
  for (const auto& c : choices) {
    bool near = true;
    for (size_t k = 0; k < 4; ++k) near = near && std::fabs(got[k] - c[k]) <= 1.5f / 255.0f;
    if (near) return true;
  }
  return false;
}

TEST_F(PixStylizeTest, KuwaharaTakesTheMeanOfTheCalmestWindow) {
  Picture in(768, 4);
  for (int x = 0; x < 768; ++x) {
    const float a = static_cast<float>((x * 37) % 101) / 100.0f, b = static_cast<float>((x * 53) % 89) / 88.0f;
    const Rgba c = Picture::quantised({x % 40 < 20 ? a * 0.3f : 0.6f + a * 0.4f, b, (x / 7) % 2 ? 0.9f : 0.2f, 1});
    for (int y = 0; y < 4; ++y) in.at(x, y) = c;
  }
  struct Case {
    std::string name;
    std::shared_ptr<pix::PixFilter> filter;
    int radius;
  };
  auto radius2 = std::make_shared<pix::PixKuwaharaFilter>();
  radius2->setRadius(2);
  const std::vector<Case> cases = {{"radius 3", std::make_shared<pix::PixKuwaharaFilter>(), 3},
                                   {"radius 2", radius2, 2},
                                   {"fixed radius 3", std::make_shared<pix::PixKuwaharaRadius3Filter>(), 3}};
  for (const auto& c : cases) {
    const Picture out = vxtest::filters::render(c.filter, in);
    ASSERT_EQ(out.width, 768) << c.name;
    int wrong = 0;
    for (int x = 0; x < 768; ++x)
      if (!oneOf(out.at(x, 1), kuwaharaChoices(in, x, c.radius)) && wrong++ < 3)
        ADD_FAILURE() << c.name << ": column " << x;
    EXPECT_EQ(wrong, 0) << c.name;
  }

  // Radius 0: every window is the pixel alone.
  const Picture small = Picture::synthetic(20, 14);
  auto none = std::make_shared<pix::PixKuwaharaFilter>();
  none->setRadius(0);
  EXPECT_TRUE(picturesNear(vxtest::filters::render(none, small),
                           vxtest::filters::pointwise(small, [](const Rgba& c, float, float) {
                             return Rgba{c[0], c[1], c[2], 1};
                           }),
                           0));
}

}  // namespace pix_stylize_test
