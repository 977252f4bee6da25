// Neighbour-sampling filters fed a frame turned a quarter (a camera held
// sideways) must sample one texel across in the output's orientation: the
// result is the unturned result, turned. A non-square frame shows a filter
// that steps by the wrong axis's texel. (The blur in a circle masks each
// pass, so its passes do not commute; its turned case has its own reference
// in the blur group tests.)
#include <gtest/gtest.h>

#include "pix/filters/Pix3x3ConvolutionFilter.h"
#include "pix/filters/PixBilateralFilter.h"
#include "pix/filters/PixBoxBlurFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixLanczosResamplingFilter.h"
#include "pix/filters/PixLaplacianFilter.h"
#include "pix/filters/PixMedianFilter.h"
#include "pix/filters/PixSharpenFilter.h"
#include "pix/filters/PixCannyEdgeDetectionFilter.h"
#include "pix/filters/PixDilationFilter.h"
#include "pix/filters/PixDirectionalSobelEdgeDetectionFilter.h"
#include "pix/filters/PixErosionFilter.h"
#include "pix/filters/PixHarrisCornerDetectionFilter.h"
#include "pix/filters/PixLocalBinaryPatternFilter.h"
#include "pix/filters/PixNonMaximumSuppressionFilter.h"
#include "pix/filters/PixOpeningFilter.h"
#include "pix/filters/PixPrewittEdgeDetectionFilter.h"
#include "pix/filters/PixRGBClosingFilter.h"
#include "pix/filters/PixSobelEdgeDetectionFilter.h"
#include "pix/filters/PixThresholdEdgeDetectionFilter.h"
#include "pix/filters/PixThresholdedNonMaximumSuppressionFilter.h"
#include "pix/filters/PixWeakPixelInclusionFilter.h"
#include "pix/filters/PixXYDerivativeFilter.h"
#include "pix/filters/FilterHarness.h"

namespace pix_quarter_turn_test {

using vxtest::filters::Picture;

struct TurnCase {
  std::string name;
  // Makes the filter for an output of the given size (width, height).
  std::function<std::shared_ptr<pix::PixFilter>(pix::PixSize)> make;
  int tolerance;
};

std::vector<TurnCase> turnCases() {
  return {
      {"3x3 convolution, right-and-below neighbours",
       [](pix::PixSize) {
         auto f = std::make_shared<pix::Pix3x3ConvolutionFilter>();
         f->setConvolutionKernel({{0, 0, 0}, {0, 0.25f, 0.5f}, {0, 0.25f, 0}});
         return f;
       },
       1},
      {"Laplacian", [](pix::PixSize) { return std::make_shared<pix::PixLaplacianFilter>(); }, 1},
      {"median", [](pix::PixSize) { return std::make_shared<pix::PixMedianFilter>(); }, 1},
      {"sharpen",
       [](pix::PixSize) {
         auto f = std::make_shared<pix::PixSharpenFilter>();
         f->setSharpness(0.6f);
         return f;
       },
       1},
      {"Gaussian sigma 2", [](pix::PixSize) { return std::make_shared<pix::PixGaussianBlurFilter>(); }, 2},
      {"box radius 4", [](pix::PixSize) { return std::make_shared<pix::PixBoxBlurFilter>(); }, 2},
      {"bilateral", [](pix::PixSize) { return std::make_shared<pix::PixBilateralFilter>(); }, 2},
      {"Lanczos to two thirds",
       [](pix::PixSize output) {
         auto f = std::make_shared<pix::PixLanczosResamplingFilter>();
         f->forceProcessingAtSize(output);
         return f;
       },
       2},
      {"directional Sobel", [](pix::PixSize) { return std::make_shared<pix::PixDirectionalSobelEdgeDetectionFilter>(); }, 1},
      {"local binary pattern", [](pix::PixSize) { return std::make_shared<pix::PixLocalBinaryPatternFilter>(); }, 1},
      {"non-maximum suppression", [](pix::PixSize) { return std::make_shared<pix::PixNonMaximumSuppressionFilter>(); }, 1},
      {"thresholded suppression",
       [](pix::PixSize) {
         auto f = std::make_shared<pix::PixThresholdedNonMaximumSuppressionFilter>();
         f->setThreshold(0.3f);
         return f;
       },
       1},
      {"weak-pixel inclusion", [](pix::PixSize) { return std::make_shared<pix::PixWeakPixelInclusionFilter>(); }, 1},
  };
}

// Filters and chains whose neighbour sampling runs in the output's
// orientation (a first pass or stage takes the turn pixel by pixel): a
// turned frame gives what the turned picture gives upright.
struct ChainCase {
  std::string name;
  std::function<Picture(const Picture&, bool turned)> run;
};

template <typename Make>
ChainCase chain(std::string name, Make make) {
  return {std::move(name), [make](const Picture& in, bool turned) {
            return turned ? vxtest::filters::renderTurnedRight(make(), in)
                          : vxtest::filters::render(make(), vxtest::filters::turnedRight(in));
          }};
}

std::vector<ChainCase> chainCases() {
  return {
      chain("Sobel", [] { return std::make_shared<pix::PixSobelEdgeDetectionFilter>(); }),
      chain("Prewitt", [] { return std::make_shared<pix::PixPrewittEdgeDetectionFilter>(); }),
      chain("XY derivative", [] { return std::make_shared<pix::PixXYDerivativeFilter>(); }),
      chain("threshold edges", [] { return std::make_shared<pix::PixThresholdEdgeDetectionFilter>(); }),
      chain("Canny", [] { return std::make_shared<pix::PixCannyEdgeDetectionFilter>(); }),
      chain("Harris corners",
            [] {
              auto f = std::make_shared<pix::PixHarrisCornerDetectionFilter>();
              f->setThreshold(0.05f);
              return f;
            }),
      chain("dilation radius 2", [] { return std::make_shared<pix::PixDilationFilter>(2); }),
      chain("erosion radius 3", [] { return std::make_shared<pix::PixErosionFilter>(3); }),
      chain("opening", [] { return std::make_shared<pix::PixOpeningFilter>(2); }),
      chain("colour closing", [] { return std::make_shared<pix::PixRGBClosingFilter>(1); }),
  };
}

class PixQuarterTurnTest : public vxtest::GlTest {};

TEST_F(PixQuarterTurnTest, TurnedInputGivesTheTurnedResult) {
  const Picture in = Picture::synthetic(24, 15);
  for (const auto& c : turnCases()) {
    const Picture upright = vxtest::filters::render(c.make({16, 10}), in);
    const Picture turned = vxtest::filters::renderTurnedRight(c.make({10, 16}), in);
    EXPECT_TRUE(vxtest::filters::picturesNear(turned, vxtest::filters::turnedRight(upright), c.tolerance)) << c.name;
  }
}

TEST_F(PixQuarterTurnTest, ChainsSeeTheTurnedPicture) {
  const Picture in = Picture::synthetic(26, 17);
  for (const auto& c : chainCases()) {
    const Picture turned = c.run(in, true);
    EXPECT_TRUE(vxtest::filters::picturesNear(turned, c.run(in, false), 1)) << c.name;
  }
}

}  // namespace pix_quarter_turn_test
