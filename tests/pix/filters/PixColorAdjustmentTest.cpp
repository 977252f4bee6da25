// Colour adjustments against their CPU formulas (±1/255), at their defaults
// and at other settings, plus the guarded divisions.
#include <gtest/gtest.h>

#include <cmath>

#include "pix/filters/PixBrightnessFilter.h"
#include "pix/filters/PixCGAColorspaceFilter.h"
#include "pix/filters/PixChromaKeyFilter.h"
#include "pix/filters/PixColorInvertFilter.h"
#include "pix/filters/PixContrastFilter.h"
#include "pix/filters/PixExposureFilter.h"
#include "pix/filters/PixFalseColorFilter.h"
#include "pix/filters/PixGammaFilter.h"
#include "pix/filters/PixHSBFilter.h"
#include "pix/filters/PixHazeFilter.h"
#include "pix/filters/PixHighlightShadowFilter.h"
#include "pix/filters/PixHueFilter.h"
#include "pix/filters/PixLevelsFilter.h"
#include "pix/filters/PixLuminanceRangeFilter.h"
#include "pix/filters/PixLuminanceThresholdFilter.h"
#include "pix/filters/PixMonochromeFilter.h"
#include "pix/filters/PixOpacityFilter.h"
#include "pix/filters/PixPosterizeFilter.h"
#include "pix/filters/PixRGBFilter.h"
#include "pix/filters/PixSaturationFilter.h"
#include "pix/filters/PixWhiteBalanceFilter.h"
#include "pix/filters/FilterHarness.h"

using namespace pix;
using namespace vxtest::filters;

namespace {

// Returns a factory that builds a new filter of type F on every call and applies setup to it
// first, so each case gets its own configured instance.
template <typename F, typename Setup>
std::function<std::shared_ptr<PixFilter>()> make(Setup setup) {
  return [setup] {
    auto f = std::make_shared<F>();
    setup(*f);
    return f;
  };
}

template <typename F>
std::function<std::shared_ptr<PixFilter>()> make() {
  return [] { return std::make_shared<F>(); };
}

// Expected output equal to the input pixel; the two float arguments are ignored.
const PointFunction kIdentity = [](const Rgba& c, float, float) { return c; };

// Multiplies below 0.5 and screens from 0.5 up. For f = 0.6, x = 0.25 gives 2·0.25·0.6 = 0.3, and
// x = 0.75 gives 1 − 2·0.25·0.4 = 0.8.
float overlay(float x, float f) { return x < 0.5f ? 2 * x * f : 1 - 2 * (1 - x) * (1 - f); }

// Applies f to red, green and blue only; alpha passes through unchanged.
Rgba perChannel(const Rgba& c, const std::function<float(float)>& f) { return {f(c[0]), f(c[1]), f(c[2]), c[3]}; }

// Rotates the colour in YIQ. Y and the length of the (I, Q) vector are kept, and only its angle
// moves back by radians before converting to RGB. A grey input has I = Q = 0, so its chroma is 0
// and the angle has no effect.
Rgba hueRotate(const Rgba& c, float radians) {
  const float y = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
  float i = 0.595716f * c[0] - 0.274453f * c[1] - 0.321263f * c[2];
  float q = 0.211456f * c[0] - 0.522591f * c[1] + 0.31135f * c[2];
  const float hue = std::atan2(q, i) - radians, chroma = std::sqrt(i * i + q * q);
  i = chroma * std::cos(hue);
  q = chroma * std::sin(hue);
  return {y + 0.9563f * i + 0.6210f * q, y - 0.2721f * i - 0.6474f * q, y - 1.1070f * i + 1.7046f * q, c[3]};
}

// Reference for the white balance filter. It converts to YIQ, shifts the third component by the
// tint and converts back. It then moves each channel toward its overlay with a warm colour by the
// filter's own temperatureUniformValue, so the temperature mapping is not repeated here.
Rgba whiteBalance(const Rgba& c, int temperature, int tint) {
  const float t = PixWhiteBalanceFilter::temperatureUniformValue(temperature);
  // Column-major matrices, as the shader declares them.
  float yiq[3] = {0.299f * c[0] + 0.596f * c[1] + 0.212f * c[2], 0.587f * c[0] - 0.274f * c[1] - 0.523f * c[2],
                  0.114f * c[0] - 0.322f * c[1] + 0.311f * c[2]};
  // Tint 30 adds 0.3·0.5226·0.1 ≈ 0.0157; the clamp bounds the component to ±0.5226 for any tint.
  yiq[2] = std::clamp(yiq[2] + tint / 100.0f * 0.5226f * 0.1f, -0.5226f, 0.5226f);
  const float rgbOut[3] = {yiq[0] + yiq[1] + yiq[2], 0.956f * yiq[0] - 0.272f * yiq[1] - 1.105f * yiq[2],
                           0.621f * yiq[0] - 0.647f * yiq[1] + 1.702f * yiq[2]};
  const float warm[3] = {0.93f, 0.54f, 0.0f};
  Rgba out{0, 0, 0, c[3]};
  // With t = 0 the overlay has no effect. A negative t, such as the −0.4 that 4000 maps to, pushes
  // each channel away from the warm colour.
  for (int k = 0; k < 3; ++k) {
    const float processed = overlay(rgbOut[k], warm[k]);
    out[static_cast<size_t>(k)] = rgbOut[k] + (processed - rgbOut[k]) * t;
  }
  return out;
}

// Reference for highlight/shadow. Luminance is 0.3 times the channel sum, the shadow lift is
// clamped to [0, 1] and the highlight cut to [−1, 0], and RGB is scaled by the ratio of adjusted
// to original luminance. With s = 0 and h = 1 the terms are −0.76·l² and 0.8·(1 − l)², both
// clamped to 0, so k = 1.
Rgba highlightShadow(const Rgba& c, float s, float h) {
  const float l = 0.3f * (c[0] + c[1] + c[2]);
  const float shadow = std::clamp(std::pow(l, 1 / (s + 1)) - 0.76f * std::pow(l, 2 / (s + 1)) - l, 0.0f, 1.0f);
  const float highlight =
      std::clamp(1 - (std::pow(1 - l, 1 / (2 - h)) - 0.8f * std::pow(1 - l, 2 / (2 - h))) - l, -1.0f, 0.0f);
  // A zero luminance would divide by zero in k, so black maps straight to black.
  if (l <= 0) return {0, 0, 0, c[3]};
  const float k = (l + shadow + highlight) / l;
  return {c[0] * k, c[1] * k, c[2] * k, c[3]};
}

// Stretches x from [min, max] onto [0, 1], clamps it, raises it to 1/gamma and maps the result
// onto [minOut, maxOut]. For 0.2, 1.5, 0.8, 0.1, 0.9, x = 0.5 stretches to 0.5, becomes 0.5^(2/3)
// ≈ 0.63 and ends at ≈ 0.604.
Rgba levels(const Rgba& c, float min, float gamma, float max, float minOut, float maxOut) {
  return perChannel(c, [=](float x) {
    const float stretched = std::min(std::max(x - min, 0.0f) / (max - min), 1.0f);
    return minOut + (maxOut - minOut) * std::pow(stretched, 1 / gamma);
  });
}

}  // namespace

class PixColorAdjustmentTest : public vxtest::GlTest {};

// Every filter is built with no setup and all but one must return the input. White balance is
// compared with its reference at 5000 and tint 0 instead, because the reference still round-trips
// the colour through YIQ.
TEST_F(PixColorAdjustmentTest, DefaultsLeaveTheImageUnchanged) {
  expectPointCases(
      {
          {"saturation", make<PixSaturationFilter>(), kIdentity},
          {"contrast", make<PixContrastFilter>(), kIdentity},
          {"brightness", make<PixBrightnessFilter>(), kIdentity},
          {"gamma", make<PixGammaFilter>(), kIdentity},
          {"exposure", make<PixExposureFilter>(), kIdentity},
          {"rgb", make<PixRGBFilter>(), kIdentity},
          {"opacity", make<PixOpacityFilter>(), kIdentity},
          {"highlight shadow", make<PixHighlightShadowFilter>(), kIdentity},
          {"white balance", make<PixWhiteBalanceFilter>(),
           [](const Rgba& c, float, float) { return whiteBalance(c, 5000, 0); }},
          {"levels", make<PixLevelsFilter>(), kIdentity},
          {"hsb", make<PixHSBFilter>(), kIdentity},
      },
      Picture::synthetic(16, 8));
}

TEST_F(PixColorAdjustmentTest, PointFormulas) {
  // Each entry pairs a configured filter with its formula. Exposure 0.5 scales by 2^0.5 = √2. The
  // unconfigured hue filter must equal a 90° rotation, and so must 450°. A second adjustBrightness
  // multiplies onto the first, 0.5·0.5 = 0.25. A reset after brightness and hue changes gives the
  // identity.
  expectPointCases(
      {
          {"invert", make<PixColorInvertFilter>(), [](const Rgba& c, float, float) { return rgb(c, 1 - c[0], 1 - c[1], 1 - c[2]); }},
          {"saturation 0.3", make<PixSaturationFilter>([](auto& f) { f.setSaturation(0.3f); }),
           [](const Rgba& c, float, float) {
             // Each channel keeps 30% of its distance from the luminance: l = 0.5 and x = 0.9 give
             // 0.62.
             const float l = luminance(c);
             return perChannel(c, [&](float x) { return l + (x - l) * 0.3f; });
           }},
          {"contrast 1.7", make<PixContrastFilter>([](auto& f) { f.setContrast(1.7f); }),
           [](const Rgba& c, float, float) { return perChannel(c, [](float x) { return (x - 0.5f) * 1.7f + 0.5f; }); }},
          {"brightness -0.25", make<PixBrightnessFilter>([](auto& f) { f.setBrightness(-0.25f); }),
           [](const Rgba& c, float, float) { return perChannel(c, [](float x) { return x - 0.25f; }); }},
          {"gamma 2.2", make<PixGammaFilter>([](auto& f) { f.setGamma(2.2f); }),
           [](const Rgba& c, float, float) { return perChannel(c, [](float x) { return std::pow(x, 2.2f); }); }},
          {"exposure 0.5", make<PixExposureFilter>([](auto& f) { f.setExposure(0.5f); }),
           [](const Rgba& c, float, float) { return perChannel(c, [](float x) { return x * std::sqrt(2.0f); }); }},
          {"luminance range", make<PixLuminanceRangeFilter>(),
           [](const Rgba& c, float, float) {
             // The unconfigured filter moves every channel by 0.6 of the luminance's distance from
             // 0.5; luminance 0.2 adds 0.18 to each channel.
             const float d = (0.5f - luminance(c)) * 0.6f;
             return perChannel(c, [&](float x) { return x + d; });
           }},
          {"haze", make<PixHazeFilter>([](auto& f) { f.setSlope(0.3f); }),
           [](const Rgba& c, float, float v) {
             // The haze amount rises from 0.2 at v = 0 with slope 0.3. All four channels, alpha
             // included, lose it and are rescaled by 1 − d. At v = 0.5, d = 0.35 and 0.9 becomes
             // 0.55 / 0.65 ≈ 0.846.
             const float d = v * 0.3f + 0.2f;
             return Rgba{(c[0] - d) / (1 - d), (c[1] - d) / (1 - d), (c[2] - d) / (1 - d), (c[3] - d) / (1 - d)};
           }},
          {"threshold", make<PixLuminanceThresholdFilter>([](auto& f) { f.setThreshold(0.4f); }),
           [](const Rgba& c, float, float) {
             const float t = luminance(c) >= 0.4f ? 1.0f : 0.0f;
             return rgb(c, t, t, t);
           }},
          {"posterize 4", make<PixPosterizeFilter>([](auto& f) { f.setColorLevels(4); }),
           [](const Rgba& c, float, float) {
             Rgba out;
             // Rounds every channel, alpha included, to the nearest quarter: 0.3 gives
             // floor(1.7)/4 = 0.25, and 0.4 gives floor(2.1)/4 = 0.5.
             for (size_t i = 0; i < 4; ++i) out[i] = std::floor(c[i] * 4 + 0.5f) / 4;
             return out;
           }},
          {"rgb", make<PixRGBFilter>([](auto& f) { f.setRed(0.5f); f.setGreen(1.5f); f.setBlue(0.0f); }),
           [](const Rgba& c, float, float) { return rgb(c, c[0] * 0.5f, c[1] * 1.5f, 0); }},
          {"opacity", make<PixOpacityFilter>([](auto& f) { f.setOpacity(0.4f); }),
           [](const Rgba& c, float, float) { return Rgba{c[0], c[1], c[2], c[3] * 0.4f}; }},
          {"monochrome", make<PixMonochromeFilter>([](auto& f) { f.setIntensity(0.7f); }),
           [](const Rgba& c, float, float) {
             const float l = luminance(c), tint[3] = {0.6f, 0.45f, 0.3f};
             Rgba out = c;
             // Each channel moves 70% of the way toward the overlay of the luminance with its tint
             // component; alpha stays as in c.
             for (size_t i = 0; i < 3; ++i) out[i] = c[i] + (overlay(l, tint[i]) - c[i]) * 0.7f;
             return out;
           }},
          {"false colour", make<PixFalseColorFilter>(),
           [](const Rgba& c, float, float) {
             const float l = luminance(c);
             // The output blends linearly from (0, 0, 0.5) at black to (1, 0, 0) at white; l = 0.4
             // gives (0.4, 0, 0.3).
             return rgb(c, l, 0, 0.5f * (1 - l));
           }},
          {"hue 90", make<PixHueFilter>(), [](const Rgba& c, float, float) { return hueRotate(c, float(M_PI / 2)); }},
          {"hue 450 as 90", make<PixHueFilter>([](auto& f) { f.setHue(450); }),
           [](const Rgba& c, float, float) { return hueRotate(c, float(M_PI / 2)); }},
          {"highlight shadow", make<PixHighlightShadowFilter>([](auto& f) { f.setShadows(0.6f); f.setHighlights(0.3f); }),
           [](const Rgba& c, float, float) { return highlightShadow(c, 0.6f, 0.3f); }},
          {"white balance 4000 tint 30",
           make<PixWhiteBalanceFilter>([](auto& f) { f.setTemperature(4000); f.setTint(30); }),
           [](const Rgba& c, float, float) { return whiteBalance(c, 4000, 30); }},
          {"levels 0.2..0.8", make<PixLevelsFilter>([](auto& f) { f.setMin(0.2f, 1.5f, 0.8f, 0.1f, 0.9f); }),
           [](const Rgba& c, float, float) { return levels(c, 0.2f, 1.5f, 0.8f, 0.1f, 0.9f); }},
          {"levels red only", make<PixLevelsFilter>([](auto& f) { f.setRedMin(0.2f, 1.0f, 0.8f); }),
           [](const Rgba& c, float, float) {
             Rgba out = c;
             out[0] = levels(c, 0.2f, 1.0f, 0.8f, 0, 1)[0];
             return out;
           }},
          {"hsb saturation 0", make<PixHSBFilter>([](auto& f) { f.adjustSaturation(0); }),
           [](const Rgba& c, float, float) {
             // Zero HSB saturation greys with the weights 0.3, 0.59 and 0.11, not those of
             // luminance().
             const float g = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
             return rgb(c, g, g, g);
           }},
          {"hsb brightness twice", make<PixHSBFilter>([](auto& f) { f.adjustBrightness(0.5f); f.adjustBrightness(0.5f); }),
           [](const Rgba& c, float, float) { return rgb(c, c[0] / 4, c[1] / 4, c[2] / 4); }},
          {"hsb reset", make<PixHSBFilter>([](auto& f) { f.adjustBrightness(0.5f); f.rotateHue(40); f.reset(); }),
           kIdentity},
      },
      Picture::synthetic(16, 8));
}

TEST_F(PixColorAdjustmentTest, HueRotationKeepsGreyAndCyclesBack) {
  // A full turn of the HSB hue is the identity; grey stays grey at any angle.
  auto hsb = std::make_shared<PixHSBFilter>();
  // 120° then 240° make a full turn, so every element must be the identity's within 1e-4.
  hsb->rotateHue(120);
  hsb->rotateHue(240);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(hsb->matrix()[i][j], i == j ? 1.0f : 0.0f, 1e-4) << i << "," << j;
  hsb->reset();
  hsb->rotateHue(77);
  // These three entries must add to 1 for a grey input to keep its level after a 77° turn.
  const float grey = hsb->matrix()[0][0] + hsb->matrix()[1][0] + hsb->matrix()[2][0];
  EXPECT_NEAR(grey, 1.0f, 1e-4);
  auto hue = std::make_shared<PixHueFilter>();
  hue->setHue(450);
  // 450° is reduced to 90° and held in radians, π/2 ≈ 1.5708.
  EXPECT_NEAR(hue->hue(), 1.5708f, 1e-4);
  // Pins the temperature mapping on both sides: 4000 gives the mix factor −0.4 and 6000 gives
  // 0.06.
  EXPECT_FLOAT_EQ(PixWhiteBalanceFilter::temperatureUniformValue(4000), -0.4f);
  EXPECT_FLOAT_EQ(PixWhiteBalanceFilter::temperatureUniformValue(6000), 0.06f);
}

TEST_F(PixColorAdjustmentTest, CgaPaletteAndChromaKey) {
  Picture in(4, 1);
  in.at(0, 0) = {0.1f, 0.1f, 0.1f, 1};  // black
  in.at(1, 0) = {0.9f, 0.9f, 0.9f, 1};  // white
  in.at(2, 0) = {0.3f, 1.0f, 0.95f, 1};  // cyan
  in.at(3, 0) = {1.0f, 0.3f, 0.95f, 1};  // magenta
  // Each 1/200 x 1/320 cell samples the input at its corner (between texels
  // here, so the sample is interpolated) and takes the nearest palette colour.
  Picture wide(200, 1);
  // Integer division repeats each of the four texels 50 times: x = 0..49 take texel 0, 50..99 take
  // texel 1, and so on.
  for (int x = 0; x < 200; ++x) wide.at(x, 0) = in.at(x * 4 / 200, 0);
  const float third = 85 / 255.0f;
  const Rgba palette[4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {third, 1, 1, 1}, {1, third, 1, 1}};
  auto cga = [&](const Rgba&, float u, float v) {
    // u snaps down to a multiple of 1/200: for u = 0.2525, fmod leaves 0.0025 and the sample is
    // taken at 0.25.
    const float su = u - std::fmod(u, 1 / 200.0f), sv = v - std::fmod(v, 1 / 320.0f);
    const Rgba c = sample(wide, su, sv);
    size_t best = 0;
    float bestDistance = 1e9f;
    for (size_t i = 0; i < 4; ++i) {
      float d = 0;
      for (size_t k = 0; k < 4; ++k) d += (c[k] - palette[i][k]) * (c[k] - palette[i][k]);
      // The strict comparison keeps the earlier palette entry on a tie.
      if (d < bestDistance) bestDistance = d, best = i;
    }
    return palette[best];
  };
  auto wantWide = pointwise(wide, cga);
  // These checks test the reference itself: a pixel inside each quarter must map to that quarter's
  // palette colour.
  EXPECT_EQ(wantWide.at(10, 0), palette[0]);
  EXPECT_EQ(wantWide.at(60, 0), palette[1]);
  EXPECT_EQ(wantWide.at(110, 0), palette[2]);
  EXPECT_EQ(wantWide.at(160, 0), palette[3]);
  EXPECT_TRUE(picturesNear(render(std::make_shared<PixCGAColorspaceFilter>(), wide), wantWide));

  Picture key(2, 1);
  key.at(0, 0) = {0, 1, 0, 1};        // the key colour: transparent
  key.at(1, 0) = {0.8f, 0.2f, 0.3f, 1};  // far from it: kept
  auto chroma = render(std::make_shared<PixChromaKeyFilter>(), key);
  // The default key removes pure green entirely; the distant colour keeps full alpha and its red
  // within one byte step.
  EXPECT_EQ(chroma.at(0, 0)[3], 0.0f);
  EXPECT_EQ(chroma.at(1, 0)[3], 1.0f);
  EXPECT_NEAR(chroma.at(1, 0)[0], 0.8f, 1 / 255.0f);
}

// Settings at which the formulas divide by zero give defined results.
TEST_F(PixColorAdjustmentTest, GuardedDivisions) {
  Picture in(4, 1);
  in.at(0, 0) = {0, 0, 0, 1};
  in.at(1, 0) = {1, 1, 1, 1};
  in.at(2, 0) = {0.3f, 0.6f, 0.9f, 1};
  in.at(3, 0) = Picture::quantised({0.5f, 0.2f, 0.7f, 0.6f});
  // Highlight/shadow: a black pixel has luminance 0.
  auto shadows = render(std::make_shared<PixHighlightShadowFilter>(), in);
  // Default settings must return the input, including the black pixel of zero luminance.
  EXPECT_TRUE(picturesNear(shadows, pointwise(in, kIdentity)));
  auto extreme = std::make_shared<PixHighlightShadowFilter>();
  // In the reference formula, shadows −1 makes s + 1 zero in the shadow exponents; the black pixel
  // must still come out as (0, 0, 0, 1).
  extreme->setShadows(-1.0f);
  extreme->setHighlights(2.0f);
  auto extremeOut = render(extreme, in);
  EXPECT_EQ(extremeOut.at(0, 0), (Rgba{0, 0, 0, 1}));
  // Posterize with no levels acts as one level.
  auto posterize = std::make_shared<PixPosterizeFilter>();
  posterize->setColorLevels(0);
  // The level count is stored as given, not raised to 1.
  EXPECT_EQ(posterize->colorLevels(), 0u);
  auto posterized = render(posterize, in);
  EXPECT_TRUE(picturesNear(posterized, pointwise(in, [](const Rgba& c, float, float) {
                             Rgba out;
                             // One level splits each channel at 0.5, alpha too: the alpha of 0.6
                             // becomes 1 and 0.3 becomes 0.
                             for (size_t i = 0; i < 4; ++i) out[i] = c[i] >= 0.5f ? 1.0f : 0.0f;
                             return out;
                           })));
  // Levels with equal black and white points: a step at that point.
  auto levelsFilter = std::make_shared<PixLevelsFilter>();
  // Equal black and white points make max − min zero. Values strictly above 0.5 become 1 and the
  // rest 0, while perChannel keeps alpha.
  levelsFilter->setMin(0.5f, 1.0f, 0.5f);
  auto stepped = render(levelsFilter, in);
  EXPECT_TRUE(picturesNear(stepped, pointwise(in, [](const Rgba& c, float, float) {
                             return perChannel(c, [](float x) { return x > 0.5f ? 1.0f : 0.0f; });
                           })));
  // Haze at distance 1: full components stay full, the others go to 0.
  auto haze = std::make_shared<PixHazeFilter>();
  // The expected picture is the same on every row: a channel at 1 stays 1, and any other channel,
  // alpha 0.6 included, becomes 0.
  haze->setDistance(1.0f);
  auto hazed = render(haze, in);
  EXPECT_TRUE(picturesNear(hazed, pointwise(in, [](const Rgba& c, float, float) {
                             Rgba out;
                             for (size_t i = 0; i < 4; ++i) out[i] = c[i] >= 1.0f ? 1.0f : 0.0f;
                             return out;
                           })));
}
