// The geometry and distortion filters against CPU references: where every
// output pixel lands on an input texel centre the reference reads that texel;
// elsewhere it takes a bilinear fetch, as GL's linear filtering does.
#include <gtest/gtest.h>

#include <cmath>

#include "pix/PixContext.h"
#include "pix/PixPicture.h"
#include "pix/filters/FilterHarness.h"
#include "pix/filters/PixBulgeDistortionFilter.h"
#include "pix/filters/PixCropFilter.h"
#include "pix/filters/PixGlassSphereFilter.h"
#include "pix/filters/PixHalftoneFilter.h"
#include "pix/filters/PixMosaicFilter.h"
#include "pix/filters/PixPinchDistortionFilter.h"
#include "pix/filters/PixPixellateFilter.h"
#include "pix/filters/PixPixellatePositionFilter.h"
#include "pix/filters/PixPolarPixellateFilter.h"
#include "pix/filters/PixPolkaDotFilter.h"
#include "pix/filters/PixSphereRefractionFilter.h"
#include "pix/filters/PixStretchDistortionFilter.h"
#include "pix/filters/PixSwirlFilter.h"
#include "pix/filters/PixTransformFilter.h"
#include "pix/filters/PixVignetteFilter.h"
#include "pix/PixImageConversion.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "support/TestEnvironment.h"

namespace pix_geometry_test {

using vxtest::filters::centre;
using vxtest::filters::Picture;
using vxtest::filters::picturesNear;
using vxtest::filters::Rgba;
using vxtest::filters::sample;

// The reference colour of the output pixel at texture coordinate (u, v).
using Reference = std::function<Rgba(const Picture& in, float u, float v)>;

// Builds an output of the input's size by evaluating the reference at the texture coordinate that
// vxtest::filters::centre gives for each pixel. Each output pixel depends only on its own
// coordinate and the input.
Picture referenceImage(const Picture& in, const Reference& f) {
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) out.at(x, y) = f(in, centre(x, in.width), centre(y, in.height));
  return out;
}

// Floors the quotient instead of truncating it, so the result takes the sign of y as GLSL's mod
// does, unlike std::fmod: glslMod(-0.3, 0.5) = -0.3 - 0.5 * floor(-0.6) = 0.2, where fmod gives
// -0.3.
float glslMod(float x, float y) { return x - y * std::floor(x / y); }

// The distance after stretching y by the aspect ratio about the centre.
float aspectDistance(float cx, float cy, float u, float v, float aspect) {
  // The result is in units of picture width. On 40 x 20 with aspect 0.5, a step of 0.1 in v is 2
  // pixels and counts as 0.05, and 0.05 × 40 is also 2 pixels.
  return std::hypot(u - cx, (v - cy) * aspect);
}

// The centre of the pixellate cell holding (u, v).
std::array<float, 2> cellCentre(float u, float v, float width, float aspect) {
  // The cell height is width / aspect, so cells come out square in pixels: 0.1 × 40 = 4 and 0.2 ×
  // 20 = 4. For pixel 6, u = 0.1625, glslMod gives 0.0625, so the cell centre is 0.1 + 0.05 =
  // 0.15. That is 6.0 texels, a texel edge, so the fetch there is bilinear.
  const float cw = width, ch = width / aspect;
  return {u - glslMod(u, cw) + 0.5f * cw, v - glslMod(v, ch) + 0.5f * ch};
}

// One filter under test. make builds a fresh filter, reference gives the expected colour per
// coordinate, and tolerance is passed to picturesNear.
struct GeometryCase {
  std::string name;
  std::function<std::shared_ptr<pix::PixFilter>()> make;
  Reference reference;
  // Bilinear fetches between texels differ by GL's sub-texel precision.
  int tolerance = 2;
};

class PixGeometryTest : public vxtest::GlTest {};

TEST_F(PixGeometryTest, MembersMatchTheirReferences) {
  // 40 x 20: aspect ratio 0.5, so cells of width 0.1 are 4 x 4 pixels.
  const Picture in = Picture::synthetic(40, 20);
  // This is height over width of the 40 x 20 input. The distance-based references below depend on
  // it matching the ratio the filter derives from its input size, which is height over width in
  // the 1280 x 720 check further down.
  const float aspect = 0.5f;
  // The reference lambdas capture aspect by reference. They are only called inside this test,
  // while aspect is alive.
  const std::vector<GeometryCase> cases = {
      {"pixellate",
       [] {
         auto f = std::make_shared<pix::PixPixellateFilter>();
         f->setFractionalWidthOfAPixel(0.1f);
         return f;
       },
       [&](const Picture& p, float u, float v) {
         // Every pixel takes the colour read at its cell's centre.
         auto c = cellCentre(u, v, 0.1f, aspect);
         return sample(p, c[0], c[1]);
       }},
      {"polka dot",
       [] {
         auto f = std::make_shared<pix::PixPolkaDotFilter>();
         f->setFractionalWidthOfAPixel(0.1f);
         return f;
       },
       [&](const Picture& p, float u, float v) {
         auto c = cellCentre(u, v, 0.1f, aspect);
         Rgba s = sample(p, c[0], c[1]);
         // Outside 0.9 of half the cell width (0.045, i.e. 1.8 pixels) from the cell centre, the
         // colour turns black and the alpha is kept.
         if (aspectDistance(c[0], c[1], u, v, aspect) > 0.05f * 0.9f) s = {0, 0, 0, s[3]};
         return s;
       }},
      {"halftone",
       [] {
         auto f = std::make_shared<pix::PixHalftoneFilter>();
         f->setFractionalWidthOfAPixel(0.1f);
         return f;
       },
       [&](const Picture& p, float u, float v) {
         auto c = cellCentre(u, v, 0.1f, aspect);
         // The dot radius shrinks with the cell's luminance. At l = 0 the dot is the full half
         // cell (0.05); at l = 1 only points at distance 0 stay black. Inside the dot the pixel is
         // black, outside it is white, and alpha is 1.
         const float l = vxtest::filters::luminance(sample(p, c[0], c[1]));
         const float white = aspectDistance(c[0], c[1], u, v, aspect) <= 0.05f * (1 - l) ? 0.0f : 1.0f;
         return Rgba{white, white, white, 1};
       }},
      {"pixellate in a circle",
       [] {
         auto f = std::make_shared<pix::PixPixellatePositionFilter>();
         f->setFractionalWidthOfAPixel(0.1f);
         f->setCenter({0.3f, 0.6f});
         f->setRadius(0.2f);
         return f;
       },
       [&](const Picture& p, float u, float v) {
         // Points at or beyond radius 0.2 from (0.3, 0.6), measured with aspect correction, pass
         // through unchanged. Only those inside are pixellated.
         if (aspectDistance(0.3f, 0.6f, u, v, aspect) >= 0.2f) return sample(p, u, v);
         auto c = cellCentre(u, v, 0.1f, aspect);
         return sample(p, c[0], c[1]);
       }},
      {"polar pixellate",
       [] {
         auto f = std::make_shared<pix::PixPolarPixellateFilter>();
         f->setCenter({0.45f, 0.55f});
         f->setPixelSize({0.2f, 0.5f});
         return f;
       },
       [](const Picture& p, float u, float v) {
         // Moves to the -1..1 space with the centre at the origin. The radius is snapped down to a
         // multiple of 0.2 plus 0.03, and the angle is snapped down to a multiple of 0.5. Through
         // glslMod, phi = -0.3 snaps to -0.5 rather than 0.
         const float x = 2 * u - 1 - (2 * 0.45f - 1), y = 2 * v - 1 - (2 * 0.55f - 1);
         float r = std::hypot(x, y), phi = std::atan2(y, x);
         r = r - glslMod(r, 0.2f) + 0.03f;
         phi = phi - glslMod(phi, 0.5f);
         // Rebuilds the point from the snapped polar pair, shifts it back by the centre's offset,
         // and maps -1..1 to 0..1.
         return sample(p, (r * std::cos(phi) + 2 * 0.45f - 1) / 2 + 0.5f, (r * std::sin(phi) + 2 * 0.55f - 1) / 2 + 0.5f);
       }},
      {"swirl",
       [] {
         auto f = std::make_shared<pix::PixSwirlFilter>();
         f->setCenter({0.4f, 0.55f});
         f->setRadius(0.4f);
         f->setAngle(0.7f);
         return f;
       },
       [](const Picture& p, float u, float v) {
         // Distance is plain here, without the aspect stretch that bulge and pinch use. The turn
         // angle is k² × 0.7 × 8: 5.6 radians at the centre, 1.4 at d = 0.2, and 0 at the rim.
         const float d = std::hypot(u - 0.4f, v - 0.55f);
         if (d >= 0.4f) return sample(p, u, v);
         const float k = (0.4f - d) / 0.4f, theta = k * k * 0.7f * 8;
         const float dx = u - 0.4f, dy = v - 0.55f;
         return sample(p, dx * std::cos(theta) - dy * std::sin(theta) + 0.4f,
                       dx * std::sin(theta) + dy * std::cos(theta) + 0.55f);
       }},
      {"bulge",
       [] {
         auto f = std::make_shared<pix::PixBulgeDistortionFilter>();
         f->setCenter({0.6f, 0.4f});
         f->setRadius(0.3f);
         return f;
       },
       [&](const Picture& p, float u, float v) {
         // k runs from (0.5)² = 0.25 at the centre to 1 at the rim, so the inside reads from
         // closer to the centre and appears enlarged. At d = 0.15, k = 0.75² = 0.5625.
         const float d = aspectDistance(0.6f, 0.4f, u, v, aspect);
         if (d >= 0.3f) return sample(p, u, v);
         float k = 1 - (0.3f - d) / 0.3f * 0.5f;
         k *= k;
         return sample(p, 0.6f + (u - 0.6f) * k, 0.4f + (v - 0.4f) * k);
       }},
      {"pinch",
       [] {
         auto f = std::make_shared<pix::PixPinchDistortionFilter>();
         f->setRadius(0.35f);
         f->setScale(0.3f);
         return f;
       },
       [&](const Picture& p, float u, float v) {
         // No centre is set, so the reference assumes (0.5, 0.5). The factor uses 0.5, not the
         // radius: it is 1.3 at the centre and 1 + 0.3 × 0.3 = 1.09 at d = 0.35. Because it is
         // above 1, reads land further out.
         const float d = aspectDistance(0.5f, 0.5f, u, v, aspect);
         if (d >= 0.35f) return sample(p, u, v);
         const float k = 1 + (0.5f - d) / 0.5f * 0.3f;
         return sample(p, 0.5f + (u - 0.5f) * k, 0.5f + (v - 0.5f) * k);
       }},
      {"stretch",
       [] {
         auto f = std::make_shared<pix::PixStretchDistortionFilter>();
         f->setCenter({0.45f, 0.5f});
         return f;
       },
       [](const Picture& p, float u, float v) {
         // Works per axis in -1..1 space about the centre. Offsets below 0.25 are halved, offsets
         // of 0.5 and more are kept (s = 1 gives m = a), and a smoothstep blends in between. At a
         // = 0.375, s = 0.5 and m = 0.1875 + 0.5 × 0.5 × 0.375 = 0.28125. The sign of n is
         // restored afterwards.
         auto stretch = [](float t, float c) {
           const float n = 2 * t - 1 - (2 * c - 1), a = std::fabs(n);
           const float s = std::clamp((a - 0.25f) / 0.25f, 0.0f, 1.0f);
           const float m = 0.5f * a + 0.5f * s * s * (3 - 2 * s) * a;
           return ((n < 0 ? -m : n > 0 ? m : 0) + 2 * c - 1) / 2 + 0.5f;
         };
         return sample(p, stretch(u, 0.45f), stretch(v, 0.5f));
       }},
      {"vignette",
       [] {
         auto f = std::make_shared<pix::PixVignetteFilter>();
         f->setVignetteCenter({0.4f, 0.5f});
         f->setVignetteColor({0.2f, 0.4f, 0.6f});
         f->setVignetteStart(0.1f);
         f->setVignetteEnd(0.5f);
         return f;
       },
       [](const Picture& p, float u, float v) {
         const Rgba c = sample(p, u, v);
         // The divisor 0.4 is end minus start. Plain distance is smoothstepped from 0.1 to 0.5,
         // and t mixes each colour channel toward the vignette colour while keeping alpha.
         const float s = std::clamp((std::hypot(u - 0.4f, v - 0.5f) - 0.1f) / 0.4f, 0.0f, 1.0f);
         const float t = s * s * (3 - 2 * s);
         return Rgba{c[0] + (0.2f - c[0]) * t, c[1] + (0.4f - c[1]) * t, c[2] + (0.6f - c[2]) * t, c[3]};
       }},
  };
  // Each case renders its own freshly made filter. The case name goes to the failure message.
  for (const auto& c : cases) {
    auto filter = c.make();
    EXPECT_TRUE(picturesNear(vxtest::filters::render(filter, in), referenceImage(in, c.reference), c.tolerance))
        << c.name;
  }
}

// The refracted ray through a ball at (cx, cy) of radius r, or nothing
// outside the ball.
std::optional<std::array<float, 6>> sphereRay(float u, float v, float cx, float cy, float r, float index,
                                              float aspect) {
  // Points exactly on the rim (d == r) still count as inside.
  const float d = aspectDistance(cx, cy, u, v, aspect);
  if (d > r) return std::nullopt;
  const float nd = d / r;
  // This is the point on the ball's front surface above (u, v). Its height is r·√(1 − nd²), with
  // max guarding against rounding below zero.
  float n[3] = {u - cx, (v - cy) * aspect, r * std::sqrt(std::max(1 - nd * nd, 0.0f))};
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (float& k : n) k /= len;
  // refract((0, 0, -1), n, eta)
  const float dot = -n[2];
  const float kk = 1 - index * index * (1 - dot * dot);
  // Layout: refracted direction in [0..2], unit normal in [3..5].
  std::array<float, 6> out{0, 0, 0, n[0], n[1], n[2]};
  // With index 0.71, kk ≥ 1 − 0.71² > 0, so every ray in these tests takes this branch.
  if (kk >= 0)
    for (int i = 0; i < 3; ++i)
      out[static_cast<size_t>(i)] = index * (i == 2 ? -1.0f : 0.0f) - (index * dot + std::sqrt(kk)) * n[i];
  return out;
}

TEST_F(PixGeometryTest, SpheresRefractInsideAndLeaveTransparentBlackOutside) {
  const Picture in = Picture::synthetic(40, 20);
  auto sphere = std::make_shared<pix::PixSphereRefractionFilter>();
  sphere->setRadius(0.3f);
  EXPECT_TRUE(picturesNear(vxtest::filters::render(sphere, in),
                           referenceImage(in, [](const Picture& p, float u, float v) {
                             // Only the radius is set, so the reference assumes the filter's own
                             // centre and index.
                             auto ray = sphereRay(u, v, 0.5f, 0.5f, 0.3f, 0.71f, 0.5f);
                             if (!ray) return Rgba{0, 0, 0, 0};
                             // Maps the refracted x and y from -1..1 to texture space.
                             return sample(p, ((*ray)[0] + 1) * 0.5f, ((*ray)[1] + 1) * 0.5f);
                           }),
                           2));
  auto glass = std::make_shared<pix::PixGlassSphereFilter>();
  glass->setRadius(0.3f);
  EXPECT_TRUE(picturesNear(vxtest::filters::render(glass, in),
                           referenceImage(in, [](const Picture& p, float u, float v) {
                             auto ray = sphereRay(u, v, 0.5f, 0.5f, 0.3f, 0.71f, 0.5f);
                             if (!ray) return Rgba{0, 0, 0, 0};
                             const auto& r = *ray;
                             // Reads at the negated refracted direction, which mirrors the picture
                             // through the ball.
                             Rgba c = sample(p, (-2 * r[0] + 1) * 0.5f, (-2 * r[1] + 1) * 0.5f);
                             // Rim brightening is 2.5 where the normal lies flat (z = 0) and falls
                             // to 0 facing the viewer (z = 1).
                             const float rim = 2.5f * (1 - std::pow(std::clamp(r[5], 0.0f, 1.0f), 0.25f));
                             const float l = std::sqrt(0.25f + 0.25f + 1);
                             // Specular is the normal's cosine with the light direction (-0.5,
                             // 0.5, 1), divided by its length √1.5, raised to the 15th power and
                             // scaled by 0.8.
                             const float spec = 0.8f * std::pow(
                                 std::clamp((-0.5f * r[3] + 0.5f * r[4] + r[5]) / l, 0.0f, 1.0f), 15.0f);
                             return Rgba{c[0] + rim + spec, c[1] + rim + spec, c[2] + rim + spec, 1};
                           }),
                           2));
  // A ball without a size has no inside: everything is transparent black.
  sphere->setRadius(0);
  // Tolerance 0 holds because no sampling is involved in a fully transparent output.
  EXPECT_TRUE(picturesNear(vxtest::filters::render(sphere, in), Picture(40, 20, {0, 0, 0, 0}), 0));
}

TEST_F(PixGeometryTest, CentreFollowsThePictureThroughRotationAndAspectRatioFollowsTheInput) {
  const Picture in = Picture::synthetic(20, 30);
  auto swirl = std::make_shared<pix::PixSwirlFilter>();
  swirl->setCenter({0.3f, 0.6f});
  swirl->setRadius(0.4f);
  auto upright = std::make_shared<pix::PixSwirlFilter>();
  upright->setCenter({0.3f, 0.6f});
  upright->setRadius(0.4f);
  const Picture turned = vxtest::filters::turnedRight(in);
  // The same centre and radius, fed a right-turned input, must give what they give on a picture
  // that was already turned.
  EXPECT_TRUE(picturesNear(vxtest::filters::renderTurnedRight(swirl, in), vxtest::filters::render(upright, turned), 2));
  // Guards against a trivial pass: the swirl must visibly change the turned picture.
  EXPECT_FALSE(picturesNear(vxtest::filters::render(upright, turned), turned, 1));
  // Turned back, the same centre lies on the same point of the upright picture.
  EXPECT_TRUE(picturesNear(vxtest::filters::render(swirl, turned), vxtest::filters::render(upright, turned), 0));

  // An aspect-corrected circle stays round on the turned picture; its radius
  // is a fraction of the input's width (20 px), which is 2/3 of the turned
  // picture's width (30 px).
  auto bulge = std::make_shared<pix::PixBulgeDistortionFilter>();
  bulge->setCenter({0.4f, 0.6f});
  bulge->setRadius(0.3f);
  auto uprightBulge = std::make_shared<pix::PixBulgeDistortionFilter>();
  uprightBulge->setCenter({0.4f, 0.6f});
  // 0.2 × 30 px = 6 px = 0.3 × 20 px, the bulge's radius measured on the input.
  uprightBulge->setRadius(0.2f);
  EXPECT_TRUE(
      picturesNear(vxtest::filters::renderTurnedRight(bulge, in), vxtest::filters::render(uprightBulge, turned), 2));

  auto sized = std::make_shared<pix::PixBulgeDistortionFilter>();
  // Input size changes run on the context queue, synchronously, before the ratio is read. Here 720
  // / 1280 = 0.5625.
  pix::dispatchSyncOnContextQueue([&] { sized->setInputSize({1280, 720}, 0); });
  EXPECT_NEAR(sized->aspectRatio(), 0.5625f, 1e-6);
  pix::dispatchSyncOnContextQueue([&] {
    sized->setInputRotation(pix::PixRotationRight, 0);
    sized->setInputSize({720, 1280}, 0);
  });
  EXPECT_NEAR(sized->aspectRatio(), 1280.0f / 720.0f, 1e-5);
  // A hand-set value holds until the next size, rotation or forced size.
  sized->setAspectRatio(2.0f);
  EXPECT_EQ(sized->aspectRatio(), 2.0f);
  pix::dispatchSyncOnContextQueue([&] { sized->setInputRotation(pix::PixRotationNone, 0); });
  // The rotation change alone recomputes the ratio and drops the hand-set 2.0.
  EXPECT_NEAR(sized->aspectRatio(), 0.5625f, 1e-6);

  auto pixellate = std::make_shared<pix::PixPixellateFilter>();
  // With no input size, a width of 0 is raised to 1/2048.
  pixellate->setFractionalWidthOfAPixel(0);
  EXPECT_EQ(pixellate->fractionalWidthOfAPixel(), 1.0f / 2048);
  pix::dispatchSyncOnContextQueue([&] { pixellate->setInputSize({640, 480}, 0); });
  pixellate->setFractionalWidthOfAPixel(0.0001f);
  // Once the input is 640 wide, the floor becomes one pixel, 1/640.
  EXPECT_EQ(pixellate->fractionalWidthOfAPixel(), 1.0f / 640);
}

TEST_F(PixGeometryTest, CropCutsTheRegionAtFullResolution) {
  const Picture in = Picture::synthetic(40, 20);
  // On 40 x 20 the region (0.25, 0.5, 0.5, 0.25) covers x 10..29 and y 10..14, a 20 x 5 picture
  // copied texel for texel.
  auto crop = std::make_shared<pix::PixCropFilter>(plat::Rect(0.25, 0.5, 0.5, 0.25));
  Picture expected(20, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 20; ++x) expected.at(x, y) = in.at(x + 10, y + 10);
  EXPECT_TRUE(picturesNear(vxtest::filters::render(crop, in), expected, 0));

  // Turned a quarter: the region is taken from the turned picture.
  auto turnedCrop = std::make_shared<pix::PixCropFilter>(plat::Rect(0.25, 0.5, 0.5, 0.25));
  const Picture turned = vxtest::filters::turnedRight(in);
  // The turned picture is 20 x 40: origin (5, 20), size 10 x 10.
  Picture turnedExpected(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) turnedExpected.at(x, y) = turned.at(x + 5, y + 20);
  EXPECT_TRUE(picturesNear(vxtest::filters::renderTurnedRight(turnedCrop, in), turnedExpected, 0));

  auto sized = std::make_shared<pix::PixCropFilter>(plat::Rect(0.25, 0.25, 0.5, 0.5));
  pix::dispatchSyncOnContextQueue([&] { sized->setInputSize({640, 480}, 0); });
  EXPECT_EQ(sized->sizeOfFBO(), (pix::PixSize{320, 240}));
  pix::dispatchSyncOnContextQueue([&] {
    sized->setInputRotation(pix::PixRotationLeft, 0);
    sized->setInputSize({640, 480}, 0);
  });
  // Under a left rotation the supplied 640 x 480 is reported swapped, and the half-size crop
  // follows as 240 x 320.
  EXPECT_EQ(sized->originallySuppliedInputSize(), (pix::PixSize{480, 640}));
  EXPECT_EQ(sized->sizeOfFBO(), (pix::PixSize{240, 320}));

  // The threadsafe style re-runs the binary for the death test, which gtest advises when other
  // threads, such as the context queue, exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // x 0.5 plus width 1.2 runs past 1, and the setter aborts with this message.
  EXPECT_DEATH(crop->setCropRegion(plat::Rect(0.5, 0.5, 1.2, 0.5)), "Invalid parameter not satisfying: newValue");
}

TEST_F(PixGeometryTest, TransformDrawsThroughTheMatrices) {
  const Picture in = Picture::synthetic(40, 30);
  auto transform = std::make_shared<pix::PixTransformFilter>();
  // The identity transform reproduces the input exactly.
  EXPECT_TRUE(picturesNear(vxtest::filters::render(transform, in), in, 0));
  // With the aspect kept, y spans ±30/40 = ±0.75, so the orthographic scale is 2 / 1.5.
  EXPECT_NEAR(transform->orthographicMatrix().two.two, 2 / 1.5f, 1e-6);

  // A quarter turn of a square picture turns it, proportions kept.
  const Picture square = Picture::synthetic(20, 20);
  transform->setAffineTransform(plat::AffineTransform::rotation(M_PI / 2));
  Picture turned(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) turned.at(x, y) = square.at(y, 19 - x);
  EXPECT_TRUE(picturesNear(vxtest::filters::render(transform, square), turned, 0));

  // Half size from the top-left corner: the picture fills the lower-left
  // quarter of the frame (texture y = 0 is the frame's bottom), the rest is
  // the background.
  transform->setAffineTransform(plat::AffineTransform::scaling(0.5, 0.5));
  transform->setIgnoreAspectRatio(true);
  transform->setAnchorTopLeft(true);
  // The top-left anchor moves the projection's x translation to -1.
  EXPECT_EQ(transform->orthographicMatrix().one.four, -1.0f);
  Picture quarter(20, 20, {0, 0, 0, 0});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      quarter.at(x, y) = vxtest::filters::quantised(Picture(1, 1, sample(square, (2 * x + 1) / 20.0f, (2 * y + 1) / 20.0f))).at(0, 0);
  EXPECT_TRUE(picturesNear(vxtest::filters::render(transform, square), quarter, 1));
}

// A sheet of 4 x 4 tiles of 4 x 4 pixels, each tile a flat colour of its own.
Picture tileSheet() {
  Picture sheet(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Tile index is row × 4 + column. Pixel (9, 5) lies in tile 1 × 4 + 2 = 6.
      const int tile = (y / 4) * 4 + x / 4;
      sheet.at(x, y) = Picture::quantised({tile / 15.0f, 1 - tile / 15.0f, (tile % 3) / 2.0f, 1});
    }
  return sheet;
}

Picture mosaic(const std::shared_ptr<pix::PixMosaicFilter>& filter, const Picture& sheet, const Picture& in) {
  auto sheetSource = pix::PixPicture::create(sheet.toImage());
  auto source = pix::PixPicture::create(in.toImage());
  // The tile sheet must go to input 0 and the picture to input 1.
  sheetSource->addTarget(filter, 0);
  source->addTarget(filter, 1);
  vxtest::processAndWait(*sheetSource);
  vxtest::processAndWait(*source);
  auto image = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(pix::PixImageOrientation::Up);
  sheetSource->removeAllTargets();
  source->removeAllTargets();
  // An empty task drains the context queue after the targets are removed, before the next use.
  pix::dispatchSyncOnContextQueue([] {});
  // A missing image gives an empty Picture, which cannot match the expected one.
  return image ? Picture::fromImage(*image) : Picture();
}

// Grey levels whose darkness picks tiles 0..14, and black, darkness 1, which
// picks the last tile (15). The cell colour is read at the cell's corner,
// between texels, so each grey covers the texels on both sides of its
// cell's corner: cell k's grey lies on pixels 4k - 1 .. 4k + 2.
Picture greyCells() {
  Picture in(16, 16);
  const float greys[16] = {0.97f, 0.91f, 0.85f, 0.78f, 0.72f, 0.66f, 0.59f, 0.53f,
                           0.47f, 0.41f, 0.34f, 0.28f, 0.22f, 0.16f, 0.09f, 0.0f};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // (x + 1) / 4 shifts cells one pixel left. min keeps pixel 15, where (15 + 1) / 4 = 4, in
      // cell 3.
      const float g = greys[std::min((y + 1) / 4, 3) * 4 + std::min((x + 1) / 4, 3)];
      in.at(x, y) = Picture::quantised({g, g, g, 1});
    }
  return in;
}

// The colour of the 4 x 4 cell holding pixel (x, y).
const Rgba& cellColour(const Picture& in, int x, int y) { return in.at(x - x % 4, y - y % 4); }

// Each 4 x 4 cell shows the sheet's tile for its darkness.
Picture tiledReference(const Picture& sheet, const Picture& in) {
  Picture expected(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float darkness = 1 - cellColour(in, x, y)[0];
      // floor(darkness × 16), capped at 15. Grey 0.97 gives 0.48, tile 0; 0.91 gives 1.44, tile 1;
      // black gives 16, capped to 15.
      const int tile = std::min(static_cast<int>(std::floor(darkness * 16)), 15);
      expected.at(x, y) = sheet.at((tile % 4) * 4 + x % 4, (tile / 4) * 4 + y % 4);
    }
  return expected;
}

std::shared_ptr<pix::PixMosaicFilter> sixteenTileMosaic() {
  auto filter = std::make_shared<pix::PixMosaicFilter>();
  // A quarter of a 16-pixel side is one 4 x 4 tile on both the sheet and the output.
  filter->setInputTileSize({0.25f, 0.25f});
  filter->setDisplayTileSize({0.25f, 0.25f});
  filter->setNumTiles(16);
  filter->setColorOn(false);
  return filter;
}

TEST_F(PixGeometryTest, MosaicDrawsTheTileOfEachCellsDarkness) {
  const Picture sheet = tileSheet();
  const Picture in = greyCells();
  auto filter = sixteenTileMosaic();
  const Picture expected = tiledReference(sheet, in);
  EXPECT_TRUE(picturesNear(mosaic(filter, sheet, in), expected, 1));

  // Tinted by the cell's colour.
  filter->setColorOn(true);
  Picture tinted = expected;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      for (size_t k = 0; k < 4; ++k) tinted.at(x, y)[k] *= cellColour(in, x, y)[k];
  EXPECT_TRUE(picturesNear(mosaic(filter, sheet, in), tinted, 1));

  filter->setInputTileSize({1.5f, -0.5f});
  // Each tile-size component is clamped to 0..1: 1.5 becomes 1 and -0.5 becomes 0.
  EXPECT_EQ(filter->inputTileSize(), (pix::PixSize{1, 0}));
  filter->setDisplayTileSize({-2.0f, 0.5f});
  EXPECT_EQ(filter->displayTileSize(), (pix::PixSize{0, 0.5f}));
}

TEST_F(PixGeometryTest, MosaicTileSetComesFromTheBundle) {
  vxtest::TestEnvironment env;
  // The bundle's root becomes the test directory, so setTileSet resolves file names there.
  auto previous = plat::Bundle::setMain(std::make_shared<plat::Bundle>(env.root()));
  const Picture sheet = tileSheet();
  ASSERT_TRUE(plat::writeFileAtomically(env.root() + "/tiles.png",
                                         pix::imageFromPixImage(*sheet.toImage())->encodePNG()).ok());
  auto filter = sixteenTileMosaic();
  // A missing file returns an error in the mosaic domain and leaves the sheet picture unset.
  auto missing = filter->setTileSet("no_such_tiles.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().domain(), pix::kPixMosaicErrorDomain);
  EXPECT_EQ(filter->pic(), nullptr);

  // The sheet takes the first input; the picture then goes to the second.
  ASSERT_TRUE(filter->setTileSet("tiles.png").ok());
  ASSERT_TRUE(filter->pic());
  const Picture in = greyCells();
  auto source = pix::PixPicture::create(in.toImage());
  source->addTarget(filter);
  vxtest::processAndWait(*source);
  auto image = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(pix::PixImageOrientation::Up);
  source->removeAllTargets();
  ASSERT_TRUE(image);
  EXPECT_TRUE(picturesNear(Picture::fromImage(*image), tiledReference(sheet, in), 1));
  // Restores the main bundle swapped in at the start.
  plat::Bundle::setMain(previous);
}

}  // namespace pix_geometry_test
