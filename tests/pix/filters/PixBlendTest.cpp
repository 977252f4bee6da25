// The two-input blends against their formulas, on a table of colour pairs:
// the pair picture's pixel (x, y) blends base colour x with overlay colour
// y, so every base meets every overlay, opaque, half-transparent and fully
// transparent ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "pix/PixTwoInputFilter.h"
#include "pix/filters/FilterHarness.h"
#include "pix/filters/PixAddBlendFilter.h"
#include "pix/filters/PixAlphaBlendFilter.h"
#include "pix/filters/PixChromaKeyBlendFilter.h"
#include "pix/filters/PixColorBlendFilter.h"
#include "pix/filters/PixColorBurnBlendFilter.h"
#include "pix/filters/PixColorDodgeBlendFilter.h"
#include "pix/filters/PixDarkenBlendFilter.h"
#include "pix/filters/PixDifferenceBlendFilter.h"
#include "pix/filters/PixDissolveBlendFilter.h"
#include "pix/filters/PixDivideBlendFilter.h"
#include "pix/filters/PixExclusionBlendFilter.h"
#include "pix/filters/PixHardLightBlendFilter.h"
#include "pix/filters/PixHueBlendFilter.h"
#include "pix/filters/PixLightenBlendFilter.h"
#include "pix/filters/PixLinearBurnBlendFilter.h"
#include "pix/filters/PixLuminosityBlendFilter.h"
#include "pix/filters/PixMaskFilter.h"
#include "pix/filters/PixMultiplyBlendFilter.h"
#include "pix/filters/PixNormalBlendFilter.h"
#include "pix/filters/PixOverlayBlendFilter.h"
#include "pix/filters/PixPoissonBlendFilter.h"
#include "pix/filters/PixSaturationBlendFilter.h"
#include "pix/filters/PixScreenBlendFilter.h"
#include "pix/filters/PixSoftLightBlendFilter.h"
#include "pix/filters/PixSourceOverBlendFilter.h"
#include "pix/filters/PixSubtractBlendFilter.h"

namespace pix_blend_test {

using vxtest::filters::Picture;
using vxtest::filters::Rgba;
using Rgb = std::array<float, 3>;
using BlendFunction = std::function<Rgba(const Rgba& b, const Rgba& o)>;

// Seven bases, among them opaque, half-transparent, fully transparent and 0.8-alpha ones; each
// becomes one column of the base picture.
const std::vector<Rgba> kBases = {
    {0, 0, 0, 1},          {1, 1, 1, 1},          {0.8f, 0.3f, 0.1f, 1},   {0.2f, 0.6f, 0.9f, 0.5f},
    {0.5f, 0.5f, 0.5f, 0}, {0.1f, 0.9f, 0.4f, 1}, {0.7f, 0.7f, 0.2f, 0.8f}};
// Seven overlays with alphas of 1, 0.6, 0 and 0.3 among them; each becomes one row of the overlay
// picture, so pixel (x, y) pairs base x with overlay y.
const std::vector<Rgba> kOverlays = {{0, 0, 0, 1},
                                     {1, 1, 1, 1},
                                     {0.9f, 0.2f, 0.6f, 1},
                                     {0.3f, 0.7f, 0.1f, 0.6f},
                                     {0.6f, 0.4f, 0.8f, 0},
                                     {0.05f, 0.5f, 0.95f, 1},
                                     {0.4f, 0.9f, 0.9f, 0.3f}};

// Base colours along x, the same colour down each column.
Picture columns(const std::vector<Rgba>& colours, int height) {
  // Colours are quantised here so that the reference formulas start from the same byte values the
  // texture holds.
  Picture p(static_cast<int>(colours.size()), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < p.width; ++x) p.at(x, y) = Picture::quantised(colours[static_cast<size_t>(x)]);
  return p;
}

// Overlay colours along y, the same colour across each row.
Picture rows(const std::vector<Rgba>& colours, int width) {
  Picture p(width, static_cast<int>(colours.size()));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < width; ++x) p.at(x, y) = Picture::quantised(colours[static_cast<size_t>(y)]);
  return p;
}

// Runs `base` through the filter with `overlay` as its second input, as a
// still picture delivered first.
Picture blended(const std::shared_ptr<pix::PixTwoInputFilter>& filter, const Picture& base, const Picture& overlay) {
  // The overlay is attached at index 1 and processed first, so the filter already holds it when
  // render() sends the base and reads the output.
  auto second = pix::PixPicture::create(overlay.toImage());
  second->addTarget(filter, 1);
  vxtest::processAndWait(*second);
  Picture out = vxtest::filters::render(filter, base);
  // Detaching the overlay source lets the same filter be blended again with a different pair, as
  // the parameter test does.
  second->removeAllTargets();
  return out;
}

// Applies the reference to the pixels at the same coordinates in both pictures, which with
// columns() and rows() means base x against overlay y.
Picture expected(const Picture& base, const Picture& overlay, const BlendFunction& f) {
  Picture out(base.width, base.height);
  for (int y = 0; y < base.height; ++y)
    for (int x = 0; x < base.width; ++x) out.at(x, y) = f(base.at(x, y), overlay.at(x, y));
  return out;
}

// --- reference formulas ---------------------------------------------------

Rgba perChannel(const Rgba& b, const Rgba& o, float alpha, const std::function<float(float, float)>& f) {
  return {f(b[0], o[0]), f(b[1], o[1]), f(b[2], o[2]), alpha};
}

// The share of each layer that the other leaves uncovered, in straight colours. For base alpha
// 0.5, overlay alpha 0.6, o = 0.3 and b = 0.2, this gives 0.3 * 0.5 + 0.2 * 0.4 = 0.23.
float rest(const Rgba& b, const Rgba& o, int i) { return o[i] * (1 - b[3]) + b[i] * (1 - o[3]); }

float lum(const Rgb& c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

Rgb clipColor(Rgb c) {
  const float l = lum(c);
  const float n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
  // A negative channel pulls every channel toward l so that the smallest lands on 0: v = n gives l
  // + (n - l) * l / (l - n) = 0, and l is kept.
  if (n < 0)
    for (auto& v : c) v = l + (v - l) * l / (l - n);
  // In the same way, a channel over 1 scales the spread so that, taken alone, the largest lands on
  // 1; n and x are not recomputed between the two steps.
  if (x > 1)
    for (auto& v : c) v = l + (v - l) * (1 - l) / (x - l);
  return c;
}

Rgb setLum(const Rgb& c, float l) {
  // Shifts all three channels by the same amount to reach luminance l, then clips them back into
  // range.
  const float d = l - lum(c);
  return clipColor({c[0] + d, c[1] + d, c[2] + d});
}

float sat(const Rgb& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

// Sets the largest channel to s, the middle one in proportion and the
// smallest to 0, the channels ranked by a sort (ties in any order).
Rgb setSat(const Rgb& c, float s) {
  std::array<int, 3> order{0, 1, 2};
  std::sort(order.begin(), order.end(), [&](int a, int b) { return c[a] < c[b]; });
  // With ties, the sort may put either equal channel in mid or mx. Both equal top channels still
  // get s and both equal bottom ones get 0, so the result does not depend on that choice.
  const int mn = order[0], mid = order[1], mx = order[2];
  Rgb out{};
  // When all three channels are equal the colour is left at zero. Otherwise, for (0.2, 0.5, 0.8)
  // and s = 0.3, mid gets 0.3 * 0.3 / 0.6 = 0.15, which gives (0, 0.15, 0.3).
  if (c[mx] > c[mn]) {
    out[mid] = (c[mid] - c[mn]) * s / (c[mx] - c[mn]);
    out[mx] = s;
  }
  out[mn] = 0;
  return out;
}

Rgb rgbOf(const Rgba& c) { return {c[0], c[1], c[2]}; }

// For the non-separable blends, the blended colour is mixed over the base by the overlay's alpha,
// and the base's alpha is kept.
Rgba nonSeparable(const Rgba& b, const Rgba& o, const Rgb& blend) {
  Rgba out{};
  for (int i = 0; i < 3; ++i) out[i] = b[i] * (1 - o[3]) + blend[i] * o[3];
  out[3] = b[3];
  return out;
}

Rgba overlayLike(const Rgba& b, const Rgba& o, bool testOverlay) {
  Rgba out{};
  for (int i = 0; i < 3; ++i) {
    // Overlay tests the base against half its alpha, and hard light tests the overlay. Below that
    // point the channel multiplies, above it the channel screens, and the uncovered shares are
    // added in both cases.
    const bool multiply = testOverlay ? 2 * o[i] < o[3] : 2 * b[i] < b[3];
    out[i] =
        multiply ? 2 * o[i] * b[i] + rest(b, o, i) : o[3] * b[3] - 2 * (b[3] - b[i]) * (o[3] - o[i]) + rest(b, o, i);
  }
  out[3] = 1;
  return out;
}

float smoothstep(float e0, float e1, float x) {
  // t rises from 0 at e0 to 1 at e1 and is clamped outside that range; the cubic makes the ramp
  // flat at both ends.
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

float chromaDistance(const Rgba& c, const Rgb& key) {
  auto crcb = [](float r, float g, float b) {
    const float y = 0.2989f * r + 0.5866f * g + 0.1145f * b;
    return std::array<float, 2>{0.7132f * (r - y), 0.5647f * (b - y)};
  };
  auto a = crcb(c[0], c[1], c[2]), k = crcb(key[0], key[1], key[2]);
  return std::hypot(a[0] - k[0], a[1] - k[1]);
}

Rgba mixed(const Rgba& a, const Rgba& b, float t) {
  // Linear interpolation of all four channels: t = 0 gives a and t = 1 gives b.
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t};
}

struct BlendCase {
  const char* name;
  std::function<std::shared_ptr<pix::PixTwoInputFilter>()> make;
  BlendFunction reference;
};

template <typename Filter>
std::shared_ptr<pix::PixTwoInputFilter> make() {
  return std::make_shared<Filter>();
}

std::vector<BlendCase> blendCases() {
  return {
      {"dissolve", make<pix::PixDissolveBlendFilter>, [](const Rgba& b, const Rgba& o) { return mixed(b, o, 0.5f); }},
      {"multiply", make<pix::PixMultiplyBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         Rgba out{};
         // The loop covers alpha too, which works out to the union alpha: overlay 0.6 over base
         // 0.5 gives 0.3 + 0.3 + 0.2 = 0.8.
         for (int i = 0; i < 4; ++i) out[i] = o[i] * b[i] + o[i] * (1 - b[3]) + b[i] * (1 - o[3]);
         return out;
       }},
      {"overlay", make<pix::PixOverlayBlendFilter>,
       [](const Rgba& b, const Rgba& o) { return overlayLike(b, o, false); }},
      {"hard light", make<pix::PixHardLightBlendFilter>,
       [](const Rgba& b, const Rgba& o) { return overlayLike(b, o, true); }},
      {"darken", make<pix::PixDarkenBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         Rgba out{};
         // Each channel takes the smaller of the two cross-weighted terms, plus the uncovered
         // shares.
         for (int i = 0; i < 3; ++i) out[i] = std::min(o[i] * b[3], b[i] * o[3]) + rest(b, o, i);
         out[3] = 1;
         return out;
       }},
      {"lighten", make<pix::PixLightenBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         return Rgba{std::max(b[0], o[0]), std::max(b[1], o[1]), std::max(b[2], o[2]), std::max(b[3], o[3])};
       }},
      {"colour burn", make<pix::PixColorBurnBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         Rgba out{};
         // Alpha goes through the same formula. A zero overlay channel gives 0, or 1 when the base
         // channel is 1. Results below 0 are acceptable because picturesNear clamps the expected
         // value.
         for (int i = 0; i < 4; ++i) out[i] = o[i] > 0 ? 1 - (1 - b[i]) / o[i] : (b[i] < 1 ? 0.0f : 1.0f);
         return out;
       }},
      {"colour dodge", make<pix::PixColorDodgeBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         Rgba out{};
         for (int i = 0; i < 3; ++i) {
           const float first = o[3] * b[3] + rest(b, o, i);
           // q is the overlay channel divided by its alpha, with the alpha floored at 0.01 and q
           // capped at 0.99, so 1 - q never reaches 0.
           const float q = std::clamp(o[i] / std::clamp(o[3], 0.01f, 1.0f) * (o[3] >= 0 ? 1.0f : 0.0f), 0.0f, 0.99f);
           const float second = b[i] * o[3] / (1 - q) + rest(b, o, i);
           // The divided result is used when o * base alpha + b * overlay alpha stays at or under
           // the product of the alphas. Otherwise the channel saturates to that product plus the
           // uncovered shares.
           out[i] = o[3] * b[3] >= o[i] * b[3] + b[i] * o[3] ? second : first;
         }
         out[3] = 1;
         return out;
       }},
      {"screen", make<pix::PixScreenBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         Rgba out{};
         // Alpha goes through the same formula, so alphas of 0.6 and 0.5 give 1 - 0.4 * 0.5 = 0.8.
         for (int i = 0; i < 4; ++i) out[i] = 1 - (1 - o[i]) * (1 - b[i]);
         return out;
       }},
      {"difference", make<pix::PixDifferenceBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         return perChannel(b, o, b[3], [](float x, float y) { return std::fabs(y - x); });
       }},
      {"exclusion", make<pix::PixExclusionBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         Rgba out{};
         // The sum of the cross-weighted terms less twice their product, plus the uncovered
         // shares; the base alpha is kept.
         for (int i = 0; i < 3; ++i) out[i] = o[i] * b[3] + b[i] * o[3] - 2 * o[i] * b[i] + rest(b, o, i);
         out[3] = b[3];
         return out;
       }},
      {"soft light", make<pix::PixSoftLightBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         // A transparent base divides by 1 instead of 0, and the loop also writes alpha from the
         // same expression.
         const float d = b[3] > 0 ? b[3] : 1.0f;
         Rgba out{};
         for (int i = 0; i < 4; ++i)
           out[i] = b[i] * (o[3] * (b[i] / d) + 2 * o[i] * (1 - b[i] / d)) + o[i] * (1 - b[3]) + b[i] * (1 - o[3]);
         return out;
       }},
      {"subtract", make<pix::PixSubtractBlendFilter>,
       [](const Rgba& b, const Rgba& o) { return perChannel(b, o, b[3], [](float x, float y) { return x - y; }); }},
      {"add", make<pix::PixAddBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         Rgba out{};
         for (int i = 0; i < 3; ++i)
           out[i] = o[i] * b[3] + b[i] * o[3] >= o[3] * b[3] ? o[3] * b[3] + rest(b, o, i) : o[i] + b[i];
         out[3] = o[3] + b[3] - o[3] * b[3];
         return out;
       }},
      {"divide", make<pix::PixDivideBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         Rgba out{};
         for (int i = 0; i < 3; ++i) {
           // A black overlay channel divides to infinity: the saturated side.
           const bool saturated = o[3] == 0 || o[i] == 0 || b[i] / o[i] > b[3] / o[3];
           // Otherwise the quotient is weighted by the overlay alpha squared, plus the uncovered
           // shares.
           out[i] = saturated ? o[3] * b[3] + rest(b, o, i) : b[i] * o[3] * o[3] / o[i] + rest(b, o, i);
         }
         out[3] = o[3] + b[3] - o[3] * b[3];
         return out;
       }},
      {"linear burn", make<pix::PixLinearBurnBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         return perChannel(b, o, b[3], [](float x, float y) { return std::clamp(x + y - 1, 0.0f, 1.0f); });
       }},
      {"normal", make<pix::PixNormalBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         // The alpha of overlay over base. For two transparent inputs it is 0, and d = 1 keeps the
         // division finite, which gives black.
         const float a = o[3] + b[3] * (1 - o[3]);
         const float d = a > 0 ? a : 1.0f;
         Rgba out{};
         // Colours are weighted by their alphas and divided by the result alpha so they stay
         // straight.
         for (int i = 0; i < 3; ++i) out[i] = (o[i] * o[3] + b[i] * b[3] * (1 - o[3])) / d;
         out[3] = a;
         return out;
       }},
      {"source over", make<pix::PixSourceOverBlendFilter>,
       [](const Rgba& b, const Rgba& o) { return mixed(b, o, o[3]); }},
      {"alpha", make<pix::PixAlphaBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         // Assumes the default mix of 0.5, which scales the overlay's alpha; the base alpha is
         // kept.
         Rgba out = mixed(b, o, o[3] * 0.5f);
         out[3] = b[3];
         return out;
       }},
      {"chroma key", make<pix::PixChromaKeyBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         // Assumes green as the default key, with a ramp from 0.4 to 0.5 in chroma distance: below
         // 0.4 the overlay replaces the base, and above 0.5 the base stays.
         return mixed(b, o, 1 - smoothstep(0.4f, 0.5f, chromaDistance(b, {0, 1, 0})));
       }},
      {"colour", make<pix::PixColorBlendFilter>,
       [](const Rgba& b, const Rgba& o) { return nonSeparable(b, o, setLum(rgbOf(o), lum(rgbOf(b)))); }},
      {"hue", make<pix::PixHueBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         return nonSeparable(b, o, setLum(setSat(rgbOf(o), sat(rgbOf(b))), lum(rgbOf(b))));
       }},
      {"saturation", make<pix::PixSaturationBlendFilter>,
       [](const Rgba& b, const Rgba& o) {
         return nonSeparable(b, o, setLum(setSat(rgbOf(b), sat(rgbOf(o))), lum(rgbOf(b))));
       }},
      {"luminosity", make<pix::PixLuminosityBlendFilter>,
       [](const Rgba& b, const Rgba& o) { return nonSeparable(b, o, setLum(rgbOf(b), lum(rgbOf(o)))); }},
      {"mask", make<pix::PixMaskFilter>,
       [](const Rgba& b, const Rgba& o) {
         // Blended over transparent black: (colour * a, a * a).
         const float a = (o[0] + o[1] + o[2]) / 3 * o[3];
         // a is the mean of the overlay's channels times its alpha, so an opaque white overlay
         // gives 1 and black gives 0.
         return Rgba{b[0] * a, b[1] * a, b[2] * a, a * a};
       }},
  };
}

class PixBlendTest : public vxtest::GlTest {};

TEST_F(PixBlendTest, EveryBlendFollowsItsFormulaOnEveryPair) {
  // The base is 7 x 7, one column per base and one row per overlay; the overlay picture has the
  // transposed layout.
  const Picture base = columns(kBases, static_cast<int>(kOverlays.size()));
  const Picture overlay = rows(kOverlays, static_cast<int>(kBases.size()));
  for (const auto& c : blendCases()) {
    auto filter = c.make();
    EXPECT_TRUE(vxtest::filters::picturesNear(blended(filter, base, overlay), expected(base, overlay, c.reference), 2))
        << c.name;
  }
}

// The 13 orderings of three channels, ties included: six strict ones, three
// with the two largest equal, three with the two smallest equal, and all
// three equal.
std::vector<Rgba> saturationOrderings() {
  const float lo = 0.2f, mid = 0.5f, hi = 0.8f;
  return {{lo, mid, hi, 1}, {lo, hi, mid, 1}, {mid, lo, hi, 1},  {mid, hi, lo, 1}, {hi, lo, mid, 1},
          {hi, mid, lo, 1}, {hi, hi, lo, 1},  {hi, lo, hi, 1},   {lo, hi, hi, 1},  {lo, lo, hi, 1},
          {lo, hi, lo, 1},  {hi, lo, lo, 1},  {mid, mid, mid, 1}};
}

TEST_F(PixBlendTest, SaturationIsSetForEveryOrderingOfTheChannels) {
  const auto orderings = saturationOrderings();
  // Two partner colours, one strongly saturated (spread 0.8) and one weakly saturated (spread
  // 0.15).
  const std::vector<Rgba> others = {{0.9f, 0.3f, 0.1f, 1}, {0.3f, 0.45f, 0.4f, 1}};
  // Hue: the ordered colours are the overlay whose saturation is set.
  {
    const Picture base = columns(others, static_cast<int>(orderings.size()));
    const Picture overlay = rows(orderings, static_cast<int>(others.size()));
    auto hue = std::make_shared<pix::PixHueBlendFilter>();
    const BlendFunction reference = [](const Rgba& b, const Rgba& o) {
      return nonSeparable(b, o, setLum(setSat(rgbOf(o), sat(rgbOf(b))), lum(rgbOf(b))));
    };
    EXPECT_TRUE(vxtest::filters::picturesNear(blended(hue, base, overlay), expected(base, overlay, reference), 2));
  }
  // Saturation: the ordered colours are the base.
  {
    const Picture base = columns(orderings, static_cast<int>(others.size()));
    const Picture overlay = rows(others, static_cast<int>(orderings.size()));
    auto saturation = std::make_shared<pix::PixSaturationBlendFilter>();
    const BlendFunction reference = [](const Rgba& b, const Rgba& o) {
      return nonSeparable(b, o, setLum(setSat(rgbOf(b), sat(rgbOf(o))), lum(rgbOf(b))));
    };
    EXPECT_TRUE(
        vxtest::filters::picturesNear(blended(saturation, base, overlay), expected(base, overlay, reference), 2));
  }
  // The tie where green equals blue above red keeps the overlay's hue: not a
  // grey of the base's luminance.
  const Picture grey = columns({{0.6f, 0.4f, 0.2f, 1}}, 1);
  auto hue = std::make_shared<pix::PixHueBlendFilter>();
  // Overlay (0.2, 0.5, 0.5) has green tied with blue above red. setSat gives both of them the top
  // value, so after setLum green and blue stay equal with red below them.
  const Picture out = blended(hue, grey, columns({{0.2f, 0.5f, 0.5f, 1}}, 1));
  EXPECT_LT(out.at(0, 0)[0] + 0.1f, out.at(0, 0)[1]);
  EXPECT_NEAR(out.at(0, 0)[1], out.at(0, 0)[2], 2.0f / 255);
}

TEST_F(PixBlendTest, ParametersAndTheirEdges) {
  const Picture base = Picture::synthetic(8, 6);
  Picture overlay = Picture::synthetic(8, 6);
  // The overlay reuses the synthetic picture with its channels shuffled and made opaque, so that
  // it differs from the base.
  for (auto& c : overlay.pixels) c = Picture::quantised({c[2], 1 - c[0], c[1], 1});

  auto dissolve = std::make_shared<pix::PixDissolveBlendFilter>();
  // Mix 0 gives the base and mix 1 gives the overlay, each within one byte.
  dissolve->setMix(0.0f);
  EXPECT_TRUE(vxtest::filters::picturesNear(blended(dissolve, base, overlay), base, 1));
  dissolve->setMix(1.0f);
  EXPECT_TRUE(vxtest::filters::picturesNear(blended(dissolve, base, overlay), overlay, 1));

  auto alpha = std::make_shared<pix::PixAlphaBlendFilter>();
  // With mix 1 and an opaque overlay, the result is the overlay's colour under the base's alpha.
  alpha->setMix(1.0f);
  EXPECT_TRUE(vxtest::filters::picturesNear(blended(alpha, base, overlay),
                                            expected(base, overlay, [](const Rgba& b, const Rgba& o) {
                                              return Rgba{o[0], o[1], o[2], b[3]};
                                            })));

  // A fully transparent overlay leaves the base as it is, alpha included.
  Picture clear = overlay;
  for (auto& c : clear.pixels) c[3] = 0;
  auto sourceOver = std::make_shared<pix::PixSourceOverBlendFilter>();
  EXPECT_TRUE(vxtest::filters::picturesNear(blended(sourceOver, base, clear), base, 1));

  auto difference = std::make_shared<pix::PixDifferenceBlendFilter>();
  // A picture blended with itself gives zero colour and keeps the base alpha, with no tolerance at
  // all.
  EXPECT_TRUE(vxtest::filters::picturesNear(blended(difference, base, base),
                                            vxtest::filters::pointwise(base,
                                                                       [](const Rgba& c, float, float) {
                                                                         return Rgba{0, 0, 0, c[3]};
                                                                       }),
                                            0));

  // Chroma key: pure green is replaced by the overlay, pure red kept; a
  // narrower threshold keeps a near-green that the default replaces.
  const Picture keyed = columns({{0, 1, 0, 1}, {1, 0, 0, 1}, {0.25f, 0.8f, 0.3f, 1}}, 1);
  const Picture blue = columns({{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}, 1);
  auto chroma = std::make_shared<pix::PixChromaKeyBlendFilter>();
  // With the defaults, green and the near-green both become the blue overlay, and red stays.
  EXPECT_TRUE(vxtest::filters::picturesNear(blended(chroma, keyed, blue),
                                            columns({{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}}, 1), 1));
  // Threshold 0.05 with smoothing 0.01 narrows the ramp so that only pure green, at distance 0, is
  // replaced.
  chroma->setThresholdSensitivity(0.05f);
  chroma->setSmoothing(0.01f);
  EXPECT_TRUE(vxtest::filters::picturesNear(blended(chroma, keyed, blue),
                                            columns({{0, 0, 1, 1}, {1, 0, 0, 1}, {0.25f, 0.8f, 0.3f, 1}}, 1), 1));
  // Keying red swaps the roles: red is replaced and both greens are kept.
  chroma->setColorToReplaceRed(1, 0, 0);
  EXPECT_TRUE(vxtest::filters::picturesNear(blended(chroma, keyed, blue),
                                            columns({{0, 1, 0, 1}, {0, 0, 1, 1}, {0.25f, 0.8f, 0.3f, 1}}, 1), 1));

  // Mask: white opaque keeps the first image opaque, black clears it.
  auto mask = std::make_shared<pix::PixMaskFilter>();
  Picture opaqueBase = base;
  // The base is made opaque because the reference's alpha is a * a, which is 1 for white whatever
  // the base's alpha was.
  for (auto& c : opaqueBase.pixels) c[3] = 1;
  EXPECT_TRUE(vxtest::filters::picturesNear(blended(mask, opaqueBase, Picture(8, 6, {1, 1, 1, 1})), opaqueBase, 1));
  // Black gives a = 0, so every colour channel and alpha is 0, with no tolerance.
  EXPECT_TRUE(vxtest::filters::picturesNear(blended(mask, opaqueBase, Picture(8, 6, {0, 0, 0, 1})),
                                            Picture(8, 6, {0, 0, 0, 0}), 0));
}

// One relaxation pass on the CPU: the mean of the first image's four
// neighbours plus the second's Laplacian, mixed in by the second's alpha
// times `mix`; the result is stored in an 8-bit texture.
Picture poissonPass(const Picture& first, const Picture& second, float mix) {
  Picture out(first.width, first.height);
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x) {
      const Rgba& centre = first.at(x, y);
      const Rgba& centre2 = second.at(x, y);
      // Alpha is copied from the first picture; only the colour channels relax.
      Rgba result = centre;
      for (int i = 0; i < 3; ++i) {
        const float m1 =
            (first.at(x - 1, y)[i] + first.at(x + 1, y)[i] + first.at(x, y - 1)[i] + first.at(x, y + 1)[i]) / 4;
        const float m2 =
            (second.at(x - 1, y)[i] + second.at(x + 1, y)[i] + second.at(x, y - 1)[i] + second.at(x, y + 1)[i]) / 4;
        // The first image's neighbour mean, plus the second image's centre less the second image's
        // own neighbour mean.
        const float guided = m1 + (centre2[i] - m2);
        // The pixel moves toward that value by the second image's alpha times mix, so it is
        // unchanged wherever the overlay is transparent.
        result[i] = centre[i] + (guided - centre[i]) * centre2[3] * mix;
      }
      out.at(x, y) = Picture::quantised(result);
    }
  return out;
}

TEST_F(PixBlendTest, PoissonBlendHandsOnItsLastPass) {
  const Picture base = Picture::synthetic(8, 8);
  Picture overlay(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      overlay.at(x, y) = Picture::quantised(
          {((x * 3 + y) % 5) / 4.0f, ((x + y * 2) % 3) / 2.0f, (x % 2) * 0.8f, x >= 2 && x < 6 ? 1.0f : 0.0f});
  for (unsigned iterations : {1u, 2u, 3u, 4u}) {
    auto poisson = std::make_shared<pix::PixPoissonBlendFilter>();
    // A fresh filter starts at 10 iterations and a mix of 0.5.
    EXPECT_EQ(poisson->numIterations(), 10u);
    EXPECT_EQ(poisson->mix(), 0.5f);
    poisson->setNumIterations(iterations);
    poisson->setMix(0.8f);
    // A plain pass-through behind it shows what the targets receive.
    auto target = std::make_shared<pix::PixFilter>();
    poisson->addTarget(target);
    Picture want = poissonPass(base, overlay, 0.8f);
    // The CPU reference runs the same number of passes, each feeding the next.
    for (unsigned pass = 1; pass < iterations; ++pass) {
      Picture next = poissonPass(want, overlay, 0.8f);
      // Each pass changes the picture, so a target shown an earlier one fails.
      EXPECT_FALSE(vxtest::filters::picturesNear(next, want, 2)) << pass;
      want = next;
    }
    // The filter's own output must match the last pass.
    EXPECT_TRUE(vxtest::filters::picturesNear(blended(poisson, base, overlay), want, 2)) << iterations;
    const Picture received = Picture::fromImage(
        *target->newCGImageFromCurrentlyProcessedOutputWithOrientation(pix::PixImageOrientation::Up));
    // The downstream filter must also have received that last pass, not an earlier one.
    EXPECT_TRUE(vxtest::filters::picturesNear(received, want, 2)) << iterations;
    poisson->removeAllTargets();
  }
}

}  // namespace pix_blend_test
