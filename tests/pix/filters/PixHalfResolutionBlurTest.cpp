// Wide Gaussian blurs drawn at half size against the full-size passes of the
// same sigma (the filter built from the same sources, which never takes the
// half-size path), on photos and on the synthetic picture whose sharp rows
// sit at the edge; odd sides and turned inputs take the full-size passes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pix/PixImageConversion.h"
#include "pix/filters/FilterHarness.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixHalfResolutionBlur.h"
#include "platform/gfx/Image.h"
#include "support/TestEnvironment.h"

using namespace pix;
using namespace vxtest::filters;

namespace {

Picture photoCrop(const char* name, int width, int height) {
  auto image = plat::Image::load(vxtest::testDataPath(name));
  EXPECT_TRUE(image);
  const Picture whole = Picture::fromImage(*pix::pixImageFromImage(**image));
  Picture part(width, height);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x) part.at(x, y) = whole.at(x + whole.width / 4, y + whole.height / 4);
  return part;
}

std::shared_ptr<PixGaussianBlurFilter> blurOfSigma(float sigma) {
  auto blur = std::make_shared<PixGaussianBlurFilter>();
  blur->setBlurRadiusInPixels(sigma);
  return blur;
}

// The full-size passes of the same sources.
std::shared_ptr<PixGaussianBlurFilter> fullSizeTwin(const PixGaussianBlurFilter& blur) {
  return std::make_shared<PixGaussianBlurFilter>(blur.vertexShader(), blur.fragmentShader());
}

}  // namespace

class PixHalfResolutionBlurTest : public vxtest::GlTest {};

TEST_F(PixHalfResolutionBlurTest, MatchesTheFullSizeBlur) {
  struct Case {
    std::string name;
    Picture input;
    float sigma;
  };
  const Case cases[] = {
      {"coffee sigma 4", photoCrop("coffee.png", 120, 80), 4},
      {"coffee sigma 8", photoCrop("coffee.png", 120, 80), 8},
      {"astronaut sigma 8", photoCrop("astronaut.png", 96, 128), 8},
      {"astronaut sigma 13", photoCrop("astronaut.png", 96, 128), 13},
      {"synthetic sigma 6, sharp rows at the edge", Picture::synthetic(40, 36), 6},
      {"odd sides, full size", Picture::synthetic(41, 37), 8},
  };
  for (const auto& c : cases) {
    auto blur = blurOfSigma(c.sigma);
    EXPECT_TRUE(picturesNear(render(blur, c.input), render(fullSizeTwin(*blur), c.input), 2)) << c.name;
    // The CPU's kernel, as a second opinion on both.
    const unsigned radius = PixGaussianBlurFilter::radiusForSigma(c.sigma);
    EXPECT_TRUE(picturesNear(render(blur, c.input), separable(c.input, gaussianTaps(radius, c.sigma)), 2)) << c.name;
  }
}

TEST_F(PixHalfResolutionBlurTest, TurnedInputTakesTheFullSizePasses) {
  const Picture input = photoCrop("coffee.png", 64, 40);
  auto blur = blurOfSigma(8);
  EXPECT_TRUE(picturesNear(renderTurnedRight(blur, input), renderTurnedRight(fullSizeTwin(*blur), input), 2));
}

TEST(PixHalfResolutionBlurWeights, SumToOneAndReachPastHalfTheRadius) {
  for (float sigma : {4.0f, 8.0f, 20.0f}) {
    const unsigned radius = PixGaussianBlurFilter::radiusForSigma(sigma);
    std::vector<float> full(radius + 1);
    const auto taps = gaussianTaps(radius, sigma);
    std::copy(taps.begin(), taps.end(), full.begin());
    const auto half = PixHalfResolutionBlur::fittedWeights(full);
    ASSERT_EQ(half.size(), radius / 2 + 2) << sigma;
    double sum = half[0];
    for (size_t i = 1; i < half.size(); ++i) sum += 2 * half[i];
    EXPECT_NEAR(sum, 1.0, 1e-4) << sigma;
    // The centre weight of a sigma / 2 Gaussian, roughly.
    EXPECT_NEAR(half[0], 1.0 / std::sqrt(2 * M_PI * (sigma / 2) * (sigma / 2)), 0.02) << sigma;
  }
}
