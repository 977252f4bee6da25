// The Gaussian family and the fixed-kernel neighbourhood filters against CPU
// convolutions, plus the sigma -> radius table and the generated sources.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "pix/filters/Pix3x3ConvolutionFilter.h"
#include "pix/filters/PixBilateralFilter.h"
#include "pix/filters/PixBlurShaderBuilder.h"
#include "pix/filters/PixBoxBlurFilter.h"
#include "pix/filters/PixEmbossFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixLaplacianFilter.h"
#include "pix/filters/PixMedianFilter.h"
#include "pix/filters/PixSharpenFilter.h"
#include "pix/filters/PixSingleComponentGaussianBlurFilter.h"
#include "pix/filters/FilterHarness.h"

using namespace pix;
using namespace vxtest::filters;

namespace {

// One centre tap plus `radius` side taps, which the reference mirrors to both sides. Radius 4
// gives five taps of 1/9, and 1/9 + 2 * 4/9 = 1.
std::vector<float> boxTaps(unsigned radius) { return std::vector<float>(radius + 1, 1.0f / float(2 * radius + 1)); }

// A pass of merged Gaussian samples (pairs of texels joined into one
// linear fetch) at `spacing` texels per step, read with bilinear filtering.
Picture mergedGaussianLine(const Picture& in, unsigned radius, double sigma, float spacing, bool vertical) {
  // `w` holds the centre weight and the one-sided weights 1..radius; `radius / 2` pairs are read.
  // For radius 4, texels 1 and 2 form one fetch and texels 3 and 4 form another. An odd radius
  // drops its outermost tap.
  const auto w = gaussianTaps(radius, sigma);
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const float u = centre(x, in.width), v = centre(y, in.height);
      // The step is converted to normalised coordinates, so spacing 2 on a 40-wide image moves
      // 0.05 per unit of offset along one axis only.
      const float du = vertical ? 0 : spacing / float(in.width), dv = vertical ? spacing / float(in.height) : 0;
      Rgba sum{};
      auto add = [&](const Rgba& c, float weight) {
        for (size_t k = 0; k < 4; ++k) sum[k] += c[k] * weight;
      };
      add(sample(in, u, v), w[0]);
      for (unsigned j = 0; j < radius / 2; ++j) {
        // The merged fetch lands at the weight-averaged position of its two texels. With a = b it
        // lands at 1.5 for the first pair, and bilinear filtering then returns their mean, which
        // is scaled by a + b.
        const float a = w[2 * j + 1], b = w[2 * j + 2], offset = ((2 * j + 1) * a + (2 * j + 2) * b) / (a + b);
        add(sample(in, u + du * offset, v + dv * offset), a + b);
        add(sample(in, u - du * offset, v - dv * offset), a + b);
      }
      out.at(x, y) = sum;
    }
  return out;
}

Picture kernel3x3(const Picture& in, const float k[3][3], float bias = 0) {
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      // Bias is added to RGB only; alpha is copied from the centre pixel and never convolved.
      Rgba sum{bias, bias, bias, in.at(x, y)[3]};
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
          for (size_t c = 0; c < 3; ++c) sum[c] += in.at(x + i, y + j)[c] * k[j + 1][i + 1];
      out.at(x, y) = sum;
    }
  return out;
}

Picture median3x3(const Picture& in) {
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      // Each colour channel takes its own median, so the result can mix channels from different
      // pixels. Alpha is always forced to 1.
      Rgba m{0, 0, 0, 1};
      for (size_t c = 0; c < 3; ++c) {
        std::vector<float> v;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) v.push_back(in.at(x + i, y + j)[c]);
        // The fifth of nine values (index 4) is the median; nth_element only needs that slot
        // placed, not a full sort.
        std::nth_element(v.begin(), v.begin() + 4, v.end());
        m[c] = v[4];
      }
      out.at(x, y) = m;
    }
  return out;
}

// Nine samples `i * (dx, dy)` apart. Each side sample's weight drops linearly with its RGBA
// distance from the centre and reaches zero at distance 1/factor, which is 0.125 for factor 8. The
// centre keeps its full weight, so `total` is never zero.
Picture bilateralPass(const Picture& in, int dx, int dy, float factor) {
  const float taps[5] = {0.18f, 0.15f, 0.12f, 0.09f, 0.05f};
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const Rgba& c = in.at(x, y);
      Rgba sum{};
      float total = 0;
      for (int i = -4; i <= 4; ++i) {
        const Rgba& s = in.at(x + i * dx, y + i * dy);
        float d = 0;
        for (size_t k = 0; k < 4; ++k) d += (s[k] - c[k]) * (s[k] - c[k]);
        const float w = i == 0 ? taps[0] : taps[std::abs(i)] * (1 - std::min(std::sqrt(d) * factor, 1.0f));
        total += w;
        for (size_t k = 0; k < 4; ++k) sum[k] += s[k] * w;
      }
      // Dividing by the summed weights restores unit gain, because the weights lost to edge
      // rejection no longer add to 1.
      for (auto& v : sum) v /= total;
      out.at(x, y) = sum;
    }
  return out;
}

// A four-neighbour sharpen: centre * (1 + 4s) minus s times each neighbour. With s = 0 this is the
// identity.
Picture sharpen(const Picture& in, float s) {
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      Rgba o{0, 0, 0, in.at(x, y - 1)[3]};
      for (size_t c = 0; c < 3; ++c)
        o[c] = in.at(x, y)[c] * (1 + 4 * s) -
               s * (in.at(x - 1, y)[c] + in.at(x + 1, y)[c] + in.at(x, y - 1)[c] + in.at(x, y + 1)[c]);
      out.at(x, y) = o;
    }
  return out;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character past each match, so overlapping occurrences are counted too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

// Pins the sigma-to-radius mapping. The radius grows to 60 at sigma 50, then shrinks to 20, 6 and
// 0 as sigma rises past 100. Sigma 0 also gives 0, which the pass-through cases below rely on.
TEST(PixGaussianBlur, RadiusForSigma) {
  const std::pair<float, unsigned> table[] = {{1, 4},  {2, 6},   {3, 8},   {4, 10},  {5, 12},  {8, 18},
                                              {10, 22}, {20, 36}, {50, 60}, {100, 20}, {102, 6}, {103, 0},
                                              {200, 0}, {0, 0}};
  for (const auto& [sigma, radius] : table) EXPECT_EQ(PixGaussianBlurFilter::radiusForSigma(sigma), radius) << sigma;
}

TEST(PixGaussianBlur, GeneratedSources) {
  // Sigma 8: radius 18, nine merged pairs, seven of them in varyings.
  const auto vertex = PixGaussianBlurFilter::vertexShaderForOptimizedBlurOfRadius(18, 8);
  const auto fragment = PixGaussianBlurFilter::fragmentShaderForOptimizedBlurOfRadius(18, 8);
  // Radius 18 merges into nine pairs. Seven pairs in varyings give 1 + 7 * 2 = 15 coordinates.
  EXPECT_NE(vertex.find("varying vec2 blurCoordinates[15];"), std::string::npos);
  // The two pairs beyond the varyings are built in the fragment shader from blurCoordinates[0].
  // Each of them appears once per side, so each sign is counted twice.
  EXPECT_EQ(count(fragment, "blurCoordinates[0] + singleStepOffset"), 2u);
  EXPECT_EQ(count(fragment, "blurCoordinates[0] - singleStepOffset"), 2u);
  // Radius 0 falls back to the plain vertex and pass-through fragment sources.
  EXPECT_EQ(PixGaussianBlurFilter::vertexShaderForStandardBlurOfRadius(0, 2), kPixVertexShaderString);
  EXPECT_EQ(PixGaussianBlurFilter::fragmentShaderForOptimizedBlurOfRadius(0, 2), kPixPassthroughFragmentShaderString);
  // The unmerged shader fetches every texel, so radius 3 means 2 * 3 + 1 = 7 reads.
  EXPECT_EQ(count(PixGaussianBlurFilter::fragmentShaderForStandardBlurOfRadius(3, 1), "texture2D"), 7u);
  // Every kernel sums to 1, so a flat colour keeps its value.
  for (unsigned radius : {2u, 4u, 6u, 18u, 36u}) {
    const auto kernel = PixBlurShaderBuilder::mergedGaussianKernel(radius, radius / 2.0f);
    // Side weights count twice because each applies to both sides of the centre.
    float sum = kernel.centreWeight;
    for (float w : kernel.weights) sum += 2 * w;
    EXPECT_NEAR(sum, 1.0f, 1e-5) << radius;
  }
}

class PixBlurTest : public vxtest::GlTest {};

TEST_F(PixBlurTest, SigmaRoundingRegeneratesOnlyOnChange) {
  auto blur = std::make_shared<PixGaussianBlurFilter>();
  const auto built = blur->vertexShader();
  // The default filter is sigma 2, which builds the radius 4 shader.
  EXPECT_EQ(built, PixGaussianBlurFilter::vertexShaderForOptimizedBlurOfRadius(4, 2));
  // Sigma is rounded to a whole number. 2.4 rounds back to 2, so the shader must stay identical,
  // while 2.5 becomes 3 and rebuilds the shader at radius 8.
  blur->setBlurRadiusInPixels(2.4f);
  EXPECT_EQ(blur->blurRadiusInPixels(), 2.0f);
  EXPECT_EQ(blur->vertexShader(), built);
  blur->setBlurRadiusInPixels(2.5f);
  EXPECT_EQ(blur->blurRadiusInPixels(), 3.0f);
  EXPECT_EQ(blur->vertexShader(), PixGaussianBlurFilter::vertexShaderForOptimizedBlurOfRadius(8, 3));
  auto box = std::make_shared<PixBoxBlurFilter>();
  EXPECT_EQ(box->blurRadiusInPixels(), 4.0f);
  // The box radius only takes the values shown here: 3 becomes 4 (unchanged from the default), and
  // 5 becomes 6.
  box->setBlurRadiusInPixels(3);
  EXPECT_EQ(box->blurRadiusInPixels(), 4.0f);
  EXPECT_EQ(box->vertexShader(), PixBoxBlurFilter::vertexShaderForOptimizedBlurOfRadius(4));
  box->setBlurRadiusInPixels(5);
  EXPECT_EQ(box->blurRadiusInPixels(), 6.0f);
  EXPECT_EQ(box->fragmentShader(), PixBoxBlurFilter::fragmentShaderForOptimizedBlurOfRadius(6));
}

TEST_F(PixBlurTest, SeparableBlursMatchTheirKernels) {
  const Picture in = Picture::synthetic(40, 36);
  struct Case {
    std::string name;
    std::function<std::shared_ptr<PixFilter>()> make;
    std::function<Picture(const Picture&)> reference;
  };
  const Case cases[] = {
      {"gaussian default (radius 4, sigma 2)", [] { return std::make_shared<PixGaussianBlurFilter>(); },
       [](const Picture& p) { return separable(p, gaussianTaps(4, 2)); }},
      {"gaussian sigma 1",
       [] {
         auto f = std::make_shared<PixGaussianBlurFilter>();
         f->setBlurRadiusInPixels(1);
         return f;
       },
       [](const Picture& p) { return separable(p, gaussianTaps(4, 1)); }},
      {"gaussian sigma 8 (pairs beyond the varyings)",
       [] {
         auto f = std::make_shared<PixGaussianBlurFilter>();
         f->setBlurRadiusInPixels(8);
         return f;
       },
       [](const Picture& p) { return separable(p, gaussianTaps(18, 8)); }},
      {"gaussian spacing 2",
       [] {
         auto f = std::make_shared<PixGaussianBlurFilter>();
         f->setTexelSpacingMultiplier(2);
         return f;
       },
       [](const Picture& p) {
         // The vertical pass runs first and is quantised before the horizontal pass reads it, both
         // at two texels per step.
         return mergedGaussianLine(quantised(mergedGaussianLine(p, 4, 2, 2, true)), 4, 2, 2, false);
       }},
      {"gaussian three passes",
       [] {
         auto f = std::make_shared<PixGaussianBlurFilter>();
         f->setBlurPasses(3);
         return f;
       },
       [](const Picture& p) {
         auto taps = gaussianTaps(4, 2);
         // Each of the three passes is a full vertical-plus-horizontal blur, and the reference
         // quantises between passes.
         return separable(quantised(separable(quantised(separable(p, taps)), taps)), taps);
       }},
      {"gaussian fraction of width is stored only",
       [] {
         auto f = std::make_shared<PixGaussianBlurFilter>();
         // Setting the fraction leaves the output equal to the default sigma 2 blur.
         f->setBlurRadiusAsFractionOfImageWidth(0.5f);
         return f;
       },
       [](const Picture& p) { return separable(p, gaussianTaps(4, 2)); }},
      {"gaussian sigma 0 passes through",
       [] {
         auto f = std::make_shared<PixGaussianBlurFilter>();
         f->setBlurRadiusInPixels(0);
         return f;
       },
       [](const Picture& p) { return p; }},
      {"gaussian sigma 103 passes through",
       [] {
         auto f = std::make_shared<PixGaussianBlurFilter>();
         // Sigma 103 maps to radius 0 in the table, so it must pass through like sigma 0.
         f->setBlurRadiusInPixels(103);
         return f;
       },
       [](const Picture& p) { return p; }},
      {"box default (radius 4)", [] { return std::make_shared<PixBoxBlurFilter>(); },
       [](const Picture& p) { return separable(p, boxTaps(4)); }},
      {"box 5 (radius 6)",
       [] {
         auto f = std::make_shared<PixBoxBlurFilter>();
         f->setBlurRadiusInPixels(5);
         return f;
       },
       [](const Picture& p) { return separable(p, boxTaps(6)); }},
      {"box below 1 passes through",
       [] {
         auto f = std::make_shared<PixBoxBlurFilter>();
         // A box radius of 0.4 also leaves the image untouched.
         f->setBlurRadiusInPixels(0.4f);
         return f;
       },
       [](const Picture& p) { return p; }},
      {"single component", [] { return std::make_shared<PixSingleComponentGaussianBlurFilter>(); },
       [](const Picture& p) {
         auto taps = gaussianTaps(4, 2);
         auto red = [](const Picture& q) {
           // The red channel is copied to all three colour channels with alpha 1 after each pass.
           // That is why the second pass blurs red alone.
           return pointwise(q, [](const Rgba& c, float, float) { return Rgba{c[0], c[0], c[0], 1}; });
         };
         return red(convolveLine(quantised(red(convolveLine(p, taps, 0, 1))), taps, 1, 0));
       }},
      {"bilateral", [] { return std::make_shared<PixBilateralFilter>(); },
       [](const Picture& p) { return bilateralPass(quantised(bilateralPass(p, 0, 4, 8)), 4, 0, 8); }},
  };
  for (const auto& c : cases) {
    auto filter = c.make();
    // Every case allows a difference of up to 2 between GPU output and CPU reference.
    EXPECT_TRUE(picturesNear(render(filter, in), c.reference(in), 2)) << c.name;
  }
}

TEST_F(PixBlurTest, FlatColourKeepsItsValue) {
  // Since every kernel sums to 1, any sigma must return the same quantised flat colour.
  const Picture flat(24, 20, Picture::quantised({0.3f, 0.55f, 0.8f, 1}));
  for (float sigma : {1.0f, 4.0f, 10.0f}) {
    auto blur = std::make_shared<PixGaussianBlurFilter>();
    blur->setBlurRadiusInPixels(sigma);
    EXPECT_TRUE(picturesNear(render(blur, flat), flat, 1)) << sigma;
  }
}

TEST_F(PixBlurTest, ThreeByThreeKernels) {
  const Picture in = Picture::synthetic(12, 10);
  const float identity[3][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  const float custom[3][3] = {{0.1f, -0.2f, 0.3f}, {0.0f, 0.6f, 0.1f}, {-0.1f, 0.4f, 0.2f}};
  // At intensity 1.5 the weights sum to 1, so flat areas keep their value.
  const float emboss[3][3] = {{-3, -1.5f, 0}, {-1.5f, 1, 1.5f}, {0, 1.5f, 3}};
  const float laplacian[3][3] = {{0.5f, 1, 0.5f}, {1, -6, 1}, {0.5f, 1, 0.5f}};
  EXPECT_TRUE(picturesNear(render(std::make_shared<Pix3x3ConvolutionFilter>(), in), kernel3x3(in, identity)));
  auto convolution = std::make_shared<Pix3x3ConvolutionFilter>();
  convolution->setConvolutionKernel({{0.1f, -0.2f, 0.3f}, {0.0f, 0.6f, 0.1f}, {-0.1f, 0.4f, 0.2f}});
  EXPECT_TRUE(picturesNear(render(convolution, in), kernel3x3(in, custom)));
  auto embossFilter = std::make_shared<PixEmbossFilter>();
  embossFilter->setIntensity(1.5f);
  EXPECT_TRUE(picturesNear(render(embossFilter, in), kernel3x3(in, emboss)));
  EXPECT_TRUE(picturesNear(render(std::make_shared<PixLaplacianFilter>(), in), kernel3x3(in, laplacian, 0.5f)));
  auto flat = render(std::make_shared<PixLaplacianFilter>(), Picture(4, 4, {0.2f, 0.7f, 0.9f, 1}));
  EXPECT_NEAR(flat.at(1, 1)[0], 0.5f, 1 / 255.0f);
  EXPECT_TRUE(picturesNear(render(std::make_shared<PixMedianFilter>(), in), median3x3(in)));
  // Black is the median on every channel, and the median filter sets alpha to 1 even though the
  // input alpha is 0.5.
  Picture spot(5, 5, {0, 0, 0, 0.5f});
  spot.at(2, 2) = {1, 1, 1, 1};
  EXPECT_TRUE(picturesNear(render(std::make_shared<PixMedianFilter>(), spot), Picture(5, 5, {0, 0, 0, 1})));
  auto sharp = std::make_shared<PixSharpenFilter>();
  sharp->setSharpness(0.5f);
  EXPECT_TRUE(picturesNear(render(sharp, in), sharpen(in, 0.5f)));
  // The default sharpness must behave as s = 0, which returns the input.
  EXPECT_TRUE(picturesNear(render(std::make_shared<PixSharpenFilter>(), in), sharpen(in, 0)));
}

// An explicit texel width is kept in normalised units rather than being recomputed from the input
// size. A quarter of the width is 2 texels at 8 pixels wide, so x = 1 reads x = 3. At 16 pixels
// wide it is 4 texels, so x = 1 reads x = 5.
TEST_F(PixBlurTest, ExplicitTexelWidthSurvivesASizeChange) {
  auto convolution = std::make_shared<Pix3x3ConvolutionFilter>();
  convolution->setConvolutionKernel({{0, 0, 0}, {0, 0, 1}, {0, 0, 0}});  // the right neighbour
  convolution->setTexelWidth(2.0f / 8.0f);                                  // two texels of an 8-wide image
  Picture in = Picture::synthetic(8, 4);
  auto out = render(convolution, in);
  EXPECT_NEAR(out.at(1, 2)[0], in.at(3, 2)[0], 1 / 255.0f);
  Picture wider = Picture::synthetic(16, 4);
  out = render(convolution, wider);
  EXPECT_EQ(convolution->texelWidth(), 0.25f);
  EXPECT_NEAR(out.at(1, 2)[0], wider.at(5, 2)[0], 1 / 255.0f);  // still a quarter of the width
}
