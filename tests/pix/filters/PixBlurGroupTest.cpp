// The blur groups against CPU references built from the Gaussian's, and the
// directional blurs.
#include <gtest/gtest.h>

#include <cmath>

#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixGaussianBlurPositionFilter.h"
#include "pix/filters/PixGaussianSelectiveBlurFilter.h"
#include "pix/filters/PixLuminanceRangeFilter.h"
#include "pix/filters/PixSaturationFilter.h"
#include "pix/filters/PixiOSBlurFilter.h"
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

// One pass of the blur in a circle: the 9-tap line kernel at `spacing`
// texels along (dx, dy) inside the circle (radius in units of the width,
// y scaled by height / width), the pixel itself outside.
Picture circleBlurLine(const Picture& in, float radius, float cx, float cy, int spacing, int dx, int dy) {
  const std::vector<float> taps{0.18f, 0.15f, 0.12f, 0.09f, 0.05f};
  const Picture blurred = convolveLine(in, taps, dx * spacing, dy * spacing);
  const float aspect = float(in.height) / float(in.width);
  Picture out = in;
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const float u = centre(x, in.width), v = centre(y, in.height) * aspect + 0.5f - 0.5f * aspect;
      if (std::hypot(u - cx, v - cy) < radius) out.at(x, y) = blurred.at(x, y);
    }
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

TEST_F(PixBlurGroupTest, FrostedGlassBlur) {
  const Picture in = Picture::synthetic(48, 40);
  auto group = std::make_shared<PixiOSBlurFilter>();
  EXPECT_EQ(group->blurRadiusInPixels(), 12.0f);
  EXPECT_EQ(group->saturation(), 0.8f);
  EXPECT_EQ(group->downsampling(), 4.0f);
  // The group equals its chain wired by hand: the first stage at a quarter
  // of the size, the last back at the full size.
  auto saturation = std::make_shared<PixSaturationFilter>();
  auto blur = std::make_shared<PixGaussianBlurFilter>();
  auto range = std::make_shared<PixLuminanceRangeFilter>();
  saturation->setSaturation(0.8f);
  blur->setBlurRadiusInPixels(12);
  saturation->addTarget(blur);
  blur->addTarget(range);
  saturation->forceProcessingAtSize({12, 10});
  range->forceProcessingAtSize({48, 40});
  const Picture chain = render(saturation, *range, in);
  const Picture grouped = render(group, in);
  EXPECT_EQ(grouped.width, 48);
  EXPECT_TRUE(picturesNear(grouped, chain, 0));

  // Without downsampling: desaturate, blur, pull towards mid-grey.
  auto full = std::make_shared<PixiOSBlurFilter>();
  full->setDownsampling(1);
  full->setBlurRadiusInPixels(3);
  const Picture desaturated = quantised(pointwise(in, [](const Rgba& c, float, float) {
    const float l = luminance(c);
    return rgb(c, l + (c[0] - l) * 0.8f, l + (c[1] - l) * 0.8f, l + (c[2] - l) * 0.8f);
  }));
  const Picture expected = pointwise(gaussian(desaturated, 3), [](const Rgba& c, float, float) {
    const float shift = (0.5f - luminance(c)) * 0.6f;
    return rgb(c, c[0] + shift, c[1] + shift, c[2] + shift);
  });
  EXPECT_TRUE(picturesNear(render(full, in), expected, 2));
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

TEST_F(PixBlurGroupTest, BlurInACircle) {
  const Picture in = Picture::synthetic(30, 20);
  auto filter = std::make_shared<PixGaussianBlurPositionFilter>();
  // Defaults: radius 1 around the middle covers the frame; one texel per step.
  EXPECT_TRUE(picturesNear(render(filter, in), quantised(circleBlurLine(quantised(circleBlurLine(in, 1, 0.5f, 0.5f, 1, 0, 1)), 1, 0.5f, 0.5f, 1, 1, 0)), 1));
  EXPECT_NEAR(filter->aspectRatio(), 20.0f / 30.0f, 1e-6);
  filter->setBlurRadius(0.25f);
  filter->setBlurCenter({0.4f, 0.6f});
  filter->setBlurSize(2.0f);
  const Picture firstPass = quantised(circleBlurLine(in, 0.25f, 0.4f, 0.6f, 2, 0, 1));
  EXPECT_TRUE(picturesNear(render(filter, in), circleBlurLine(firstPass, 0.25f, 0.4f, 0.6f, 2, 1, 0), 1));

  // Turned a quarter: the same circle around the same point of the output,
  // its radius still in units of the input's width (30 px = 1.5 output widths).
  auto turned = std::make_shared<PixGaussianBlurPositionFilter>();
  turned->setBlurRadius(0.25f);
  turned->setBlurSize(2.0f);
  const Picture upright = turnedRight(in);
  const Picture turnedFirst = quantised(circleBlurLine(upright, 0.375f, 0.5f, 0.5f, 2, 0, 1));
  EXPECT_TRUE(picturesNear(renderTurnedRight(turned, in), circleBlurLine(turnedFirst, 0.375f, 0.5f, 0.5f, 2, 1, 0), 1));
}
