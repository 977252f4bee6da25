// The blur groups against CPU references built from the Gaussian's, and the
// directional blurs.
#include <gtest/gtest.h>

#include <cmath>

#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixGaussianSelectiveBlurFilter.h"
#include "pix/filters/PixMotionBlurFilter.h"
#include "pix/filters/PixTiltShiftFilter.h"
#include "pix/filters/PixUnsharpMaskFilter.h"
#include "pix/filters/PixZoomBlurFilter.h"
#include "pix/filters/FilterHarness.h"

using namespace pix;
using namespace vxtest::filters;

namespace {

Picture gaussian(const Picture& in, float sigma) {
  return quantised(separable(in, gaussianTaps(PixGaussianBlurFilter::radiusForSigma(sigma), sigma)));
}

float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Picture combine(const Picture& sharp, const Picture& blurred, const std::function<Rgba(const Rgba&, const Rgba&, float, float)>& f) {
  Picture out(sharp.width, sharp.height);
  for (int y = 0; y < sharp.height; ++y)
    for (int x = 0; x < sharp.width; ++x)
      out.at(x, y) = f(sharp.at(x, y), blurred.at(x, y), centre(x, sharp.width), centre(y, sharp.height));
  return out;
}

}  // namespace

class PixBlurGroupTest : public vxtest::GlTest {};

TEST_F(PixBlurGroupTest, GroupsEqualTheirChains) {
  const Picture in = Picture::synthetic(48, 40);
  auto unsharp = std::make_shared<PixUnsharpMaskFilter>();
  EXPECT_EQ(unsharp->blurRadiusInPixels(), 4.0f);
  EXPECT_TRUE(picturesNear(render(unsharp, in), in, 1));  // intensity 1 changes nothing
  unsharp->setIntensity(1.8f);
  const Picture blurred4 = gaussian(in, 4);
  EXPECT_TRUE(picturesNear(render(unsharp, in), combine(in, blurred4, [](const Rgba& s, const Rgba& b, float, float) {
                             Rgba o = s;
                             for (size_t k = 0; k < 3; ++k) o[k] = s[k] * 1.8f + b[k] * (1 - 1.8f);
                             return o;
                           }), 3));

  auto tilt = std::make_shared<PixTiltShiftFilter>();
  EXPECT_TRUE(picturesNear(render(tilt, in), combine(in, gaussian(in, 7), [](const Rgba& s, const Rgba& b, float, float v) {
                             const float amount = 1 - smoothstep(0.2f, 0.4f, v) + smoothstep(0.6f, 0.8f, v);
                             Rgba o;
                             for (size_t k = 0; k < 4; ++k) o[k] = s[k] + (b[k] - s[k]) * amount;
                             return o;
                           }), 2));

  // A circle far outside the frame: everything is blurred.
  auto selective = std::make_shared<PixGaussianSelectiveBlurFilter>();
  selective->setExcludeCirclePoint({5, 5});
  EXPECT_TRUE(picturesNear(render(selective, in), gaussian(in, 5), 2));
  // Centred: the middle stays sharp; the aspect ratio followed the input (48 / 40).
  selective->setExcludeCirclePoint({0.5f, 0.5f});
  auto out = render(selective, in);
  EXPECT_NEAR(selective->aspectRatio(), 1.2f, 1e-6);
  EXPECT_TRUE(picturesNear(out, combine(in, gaussian(in, 5), [](const Rgba& s, const Rgba& b, float u, float v) {
                             const float dy = v * 1.2f + 0.5f - 0.6f - 0.5f, dx = u - 0.5f;
                             const float t = smoothstep(0.1875f - 0.09375f, 0.1875f, std::sqrt(dx * dx + dy * dy));
                             Rgba o;
                             for (size_t k = 0; k < 4; ++k) o[k] = s[k] + (b[k] - s[k]) * t;
                             return o;
                           }), 2));
}

TEST_F(PixBlurGroupTest, DirectionalBlurs) {
  const Picture in = Picture::synthetic(40, 20);
  auto motion = std::make_shared<PixMotionBlurFilter>();
  motion->setBlurAngle(90);
  render(motion, in);
  EXPECT_NEAR(motion->directionalTexelStep().x, 0.0f, 1e-6);
  EXPECT_NEAR(motion->directionalTexelStep().y, 2.5f / 40, 1e-6);  // in units of the width
  // Horizontal, one texel per step: the 9-tap kernel at whole texels.
  motion->setBlurAngle(0);
  motion->setBlurSize(40.0f / 20.0f);  // (H / W) scales the x step: 2 * 0.5 / 40 = one texel
  const std::vector<float> taps{0.18f, 0.15f, 0.12f, 0.09f, 0.05f};
  EXPECT_TRUE(picturesNear(render(motion, in), convolveLine(in, taps, 1, 0), 1));

  // Zoom blur: the pixel at the centre is unchanged.
  Picture odd = Picture::synthetic(21, 21);
  auto zoom = std::make_shared<PixZoomBlurFilter>();
  zoom->setBlurSize(5);
  auto zoomed = render(zoom, odd);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(zoomed.at(10, 10)[k], odd.at(10, 10)[k], 1 / 255.0f);
  EXPECT_FALSE(picturesNear(zoomed, odd, 1));
}
