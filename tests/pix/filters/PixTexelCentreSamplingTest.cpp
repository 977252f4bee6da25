// Filters that read only texel centres sample with nearest filtering at
// 1:1. These tests hold them to the linearly filtered output they gave
// before (the same offsets set by hand keep linear filtering), on a photo,
// and check that offsets between texels still interpolate. The Gaussian
// blurs are held to their merged, linearly filtered passes the same way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pix/PixImageConversion.h"
#include "pix/filters/FilterHarness.h"
#include "pix/filters/Pix3x3ConvolutionFilter.h"
#include "pix/filters/PixDirectionalSobelEdgeDetectionFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixLocalBinaryPatternFilter.h"
#include "pix/filters/PixMedianFilter.h"
#include "pix/filters/PixPrewittEdgeDetectionFilter.h"
#include "pix/filters/PixSingleComponentGaussianBlurFilter.h"
#include "pix/filters/PixSobelEdgeDetectionFilter.h"
#include "pix/filters/PixToonFilter.h"
#include "pix/filters/PixWeakPixelInclusionFilter.h"
#include "platform/gfx/Image.h"
#include "support/TestEnvironment.h"

using namespace pix;
using namespace vxtest::filters;

namespace {

// A 64 x 48 corner of the still life: edges, texture and flat parts.
Picture photo() {
  auto image = plat::Image::load(vxtest::testDataPath("coffee.png"));
  EXPECT_TRUE(image);
  const Picture whole = Picture::fromImage(*pix::pixImageFromImage(**image));
  Picture part(64, 48);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x) part.at(x, y) = whole.at(x + whole.width / 3, y + whole.height / 3);
  return part;
}

// A filter twice: as made, and with the frame's own texel size set by hand.
struct Pair {
  std::shared_ptr<PixFilter> nearest, linear;
};

template <typename Filter, typename... Args>
Pair pairOf(float w, float h, Args... args) {
  auto a = std::make_shared<Filter>(args...);
  auto b = std::make_shared<Filter>(args...);
  b->setTexelWidth(1.0f / w);
  b->setTexelHeight(1.0f / h);
  return {a, b};
}

}  // namespace

class PixTexelCentreSamplingTest : public vxtest::GlTest {};

TEST_F(PixTexelCentreSamplingTest, NeighbourFiltersGiveTheirLinearlySampledOutput) {
  const Picture input = photo();
  const float w = static_cast<float>(input.width), h = static_cast<float>(input.height);
  struct Case {
    const char* name;
    std::function<Pair()> make;
  } cases[] = {
      {"convolution",
       [&] {
         auto p = pairOf<Pix3x3ConvolutionFilter>(w, h);
         for (auto& f : {p.nearest, p.linear})
           std::static_pointer_cast<Pix3x3ConvolutionFilter>(f)->setConvolutionKernel({{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}});
         return p;
       }},
      {"median", [&] { return pairOf<PixMedianFilter>(w, h); }},
      {"local binary pattern", [&] { return pairOf<PixLocalBinaryPatternFilter>(w, h); }},
      {"directional sobel", [&] { return pairOf<PixDirectionalSobelEdgeDetectionFilter>(w, h); }},
      {"weak pixel inclusion", [&] { return pairOf<PixWeakPixelInclusionFilter>(w, h); }},
      {"toon", [&] { return pairOf<PixToonFilter>(w, h); }},
      {"sobel", [&] { return pairOf<PixSobelEdgeDetectionFilter>(w, h); }},
      {"prewitt", [&] { return pairOf<PixPrewittEdgeDetectionFilter>(w, h); }},
  };
  for (const Case& c : cases) {
    const Pair pair = c.make();
    const Picture got = render(pair.nearest, input);
    EXPECT_TRUE(picturesNear(got, render(pair.linear, input), 0)) << c.name;
  }
}

TEST_F(PixTexelCentreSamplingTest, OffsetsBetweenTexelsStillInterpolate) {
  // The kernel takes only the right neighbour; half a texel away that is
  // the mean of a pixel and the next one.
  const Picture input = photo();
  auto filter = std::make_shared<Pix3x3ConvolutionFilter>();
  filter->setConvolutionKernel({{0, 0, 0}, {0, 0, 1}, {0, 0, 0}});
  filter->setTexelWidth(0.5f / static_cast<float>(input.width));
  filter->setTexelHeight(1.0f / static_cast<float>(input.height));
  Picture want(input.width, input.height);
  for (int y = 0; y < input.height; ++y)
    for (int x = 0; x < input.width; ++x) {
      Rgba c = sample(input, centre(x, input.width) + 0.5f / static_cast<float>(input.width), centre(y, input.height));
      c[3] = input.at(x, y)[3];
      want.at(x, y) = c;
    }
  EXPECT_TRUE(picturesNear(render(filter, input), want, 1, 1));
}

TEST_F(PixTexelCentreSamplingTest, GaussianBlursGiveTheirMergedOutput) {
  // The twin is built from the blur's own sources, so it always draws the
  // merged pairs with linear filtering; the CPU's kernel is a second opinion.
  const Picture input = photo();
  auto sigma1 = std::make_shared<PixGaussianBlurFilter>();
  sigma1->setBlurRadiusInPixels(1);
  auto sigma3 = std::make_shared<PixGaussianBlurFilter>();
  sigma3->setBlurRadiusInPixels(3);
  auto passes = std::make_shared<PixGaussianBlurFilter>();
  passes->setBlurPasses(2);
  struct Case {
    const char* name;
    std::shared_ptr<PixGaussianBlurFilter> blur;
    bool turned;
    Picture reference;
  };
  const auto red = [](const Picture& p) {
    return pointwise(p, [](const Rgba& c, float, float) { return Rgba{c[0], c[0], c[0], 1}; });
  };
  const auto taps = gaussianTaps(4, 2);
  const Case cases[] = {
      {"default", std::make_shared<PixGaussianBlurFilter>(), false, separable(input, taps)},
      {"default, turned", std::make_shared<PixGaussianBlurFilter>(), true, separable(turnedRight(input), taps)},
      {"sigma 1", sigma1, false, separable(input, gaussianTaps(4, 1))},
      {"sigma 3 (a pair beyond the varyings)", sigma3, false, separable(input, gaussianTaps(8, 3))},
      {"two passes", passes, false, separable(quantised(separable(input, taps)), taps)},
      {"single component", std::make_shared<PixSingleComponentGaussianBlurFilter>(), false,
       red(convolveLine(quantised(red(convolveLine(input, taps, 0, 1))), taps, 1, 0))},
  };
  for (const Case& c : cases) {
    auto twin = std::make_shared<PixGaussianBlurFilter>(c.blur->vertexShader(), c.blur->fragmentShader());
    twin->setBlurPasses(c.blur->blurPasses());
    const Picture got = c.turned ? renderTurnedRight(c.blur, input) : render(c.blur, input);
    EXPECT_TRUE(picturesNear(got, c.turned ? renderTurnedRight(twin, input) : render(twin, input), 1)) << c.name;
    EXPECT_TRUE(picturesNear(got, c.reference, 2)) << c.name;
  }
}

TEST_F(PixTexelCentreSamplingTest, SobelOfEveryLuminanceGivesItsTwoPassOutput) {
  // Neighbours far apart in colour, so that nearly every byte of luminance
  // turns up between neighbours; the twin with its texel size set by hand
  // always draws the luminance into an 8-bit texture and the gradient after
  // it. Strength 4 makes a step of one byte in the luminance show.
  Picture sweep(256, 48);
  for (int y = 0; y < sweep.height; ++y)
    for (int x = 0; x < sweep.width; ++x)
      sweep.at(x, y) = {static_cast<float>(x) / 255.0f, static_cast<float>((x * 3 + y * 53) % 256) / 255.0f,
                        static_cast<float>((x * 29 + y * 11) % 256) / 255.0f, 1.0f};
  for (const Picture& input : {sweep, photo()})
    for (const float strength : {1.0f, 4.0f}) {
      const Pair pair = pairOf<PixSobelEdgeDetectionFilter>(static_cast<float>(input.width), static_cast<float>(input.height));
      for (auto& f : {pair.nearest, pair.linear})
        std::static_pointer_cast<PixSobelEdgeDetectionFilter>(f)->setEdgeStrength(strength);
      EXPECT_TRUE(picturesNear(render(pair.nearest, input), render(pair.linear, input), 0))
          << input.width << " wide, strength " << strength;
    }
}
