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

}  // namespace pix_quarter_turn_test
