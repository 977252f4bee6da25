// The blur shaders sum in full precision, which llvmpipe runs faster than
// the low precision they summed in before. These tests hold each blur to
// the output of its low-precision shader, on a photo.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "pix/PixImageConversion.h"
#include "pix/filters/FilterHarness.h"
#include "pix/filters/PixBoxBlurFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixSingleComponentGaussianBlurFilter.h"
#include "platform/gfx/Image.h"
#include "support/TestEnvironment.h"

using namespace pix;
using namespace vxtest::filters;

namespace {

// Takes a 96 by 64 crop of the photo whose top-left corner sits a quarter of the way across and
// down, so the blurs see real photographic detail rather than a synthetic pattern.
Picture photoPart() {
  auto image = plat::Image::load(vxtest::testDataPath("coffee.png"));
  EXPECT_TRUE(image);
  const Picture whole = Picture::fromImage(*pix::pixImageFromImage(**image));
  Picture part(96, 64);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x) part.at(x, y) = whole.at(x + whole.width / 4, y + whole.height / 4);
  return part;
}

// Swaps the first "highp vec4 sum" and the first "highp float sum" for their lowp forms and leaves
// every other highp in place; a shader with neither text comes back unchanged.
std::string lowPrecision(std::string shader) {
  const std::string full = "highp vec4 sum", fullRed = "highp float sum";
  for (const auto& [from, to] : {std::pair{full, std::string("lowp vec4 sum")}, std::pair{fullRed, std::string("lowp float sum")}})
    if (auto at = shader.find(from); at != std::string::npos) shader.replace(at, from.size(), to);
  return shader;
}

}  // namespace

class PixBlurPrecisionTest : public vxtest::GlTest {};

// For each blur, the full-precision output is held within 2 of a filter built from the same vertex
// shader and a lowp copy of its fragment shader.
TEST_F(PixBlurPrecisionTest, FullPrecisionSumsMatchTheLowPrecisionOutput) {
  const Picture input = photoPart();
  struct Case {
    const char* name;
    std::shared_ptr<PixGaussianBlurFilter> filter;
  };
  auto sigma8 = std::make_shared<PixGaussianBlurFilter>();
  sigma8->setBlurRadiusInPixels(8);
  auto box8 = std::make_shared<PixBoxBlurFilter>();
  box8->setBlurRadiusInPixels(8);
  auto red = std::make_shared<PixSingleComponentGaussianBlurFilter>();
  red->setBlurRadiusInPixels(3);
  // The Gaussian, box and red-only filters all sit behind the Gaussian filter's pointer type.
  // Defaults supply the sigma 2 and box radius 4 cases.
  const Case cases[] = {{"gaussian sigma 2", std::make_shared<PixGaussianBlurFilter>()},
                        {"gaussian sigma 8", sigma8},
                        {"box radius 4", std::make_shared<PixBoxBlurFilter>()},
                        {"box radius 8", box8},
                        {"red only sigma 3", red}};
  for (const Case& c : cases) {
    ASSERT_NE(c.filter->fragmentShader().find("highp"), std::string::npos) << c.name;
    const Picture full = render(c.filter, input);
    auto before = std::make_shared<PixGaussianBlurFilter>(c.filter->vertexShader(), lowPrecision(c.filter->fragmentShader()));
    // Proves the precision swap actually changed the source; otherwise the comparison would pit a
    // shader against itself and always pass.
    ASSERT_NE(before->fragmentShader(), c.filter->fragmentShader()) << c.name;
    EXPECT_TRUE(picturesNear(full, render(before, input), 2)) << c.name;
  }
}
