// Dilation, erosion, opening and closing against a CPU reference (the
// maximum or minimum over the square, edges clamped) at each radius.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pix/PixTwoPassTextureSamplingFilter.h"
#include "pix/filters/PixClosingFilter.h"
#include "pix/filters/PixDilationFilter.h"
#include "pix/filters/PixErosionFilter.h"
#include "pix/filters/PixOpeningFilter.h"
#include "pix/filters/PixRGBClosingFilter.h"
#include "pix/filters/PixRGBDilationFilter.h"
#include "pix/filters/PixRGBErosionFilter.h"
#include "pix/filters/PixRGBOpeningFilter.h"
#include "pix/filters/FilterHarness.h"
#include "pix/PixImageConversion.h"
#include "platform/gfx/Image.h"
#include "support/TestEnvironment.h"

namespace pix_morphology_test {

using vxtest::filters::Picture;
using vxtest::filters::Rgba;

// Selects whether the reference takes the largest or the smallest value in each window.
enum class Op { Max, Min };

// Over the (2n + 1)-square, `spacing` texels between samples along x; grey
// (red only, alpha 1) or all four channels.
Picture morph(const Picture& in, int n, Op op, bool grey, int xSpacing = 1) {
  // Each output starts from the centre pixel, which is itself one of the window's samples (i = j =
  // 0), so it never changes the result. Offsets along x are multiplied by xSpacing: with n = 1 and
  // spacing 2 they are -2, 0 and 2, while y always steps by 1. Neighbours past the frame come from
  // Picture::at with out-of-range coordinates. With n = 0 the window is the pixel alone.
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      Rgba acc = in.at(x, y);
      for (int j = -n; j <= n; ++j)
        for (int i = -n; i <= n; ++i) {
          const Rgba& c = in.at(x + i * xSpacing, y + j);
          for (size_t k = 0; k < 4; ++k) acc[k] = op == Op::Max ? std::max(acc[k], c[k]) : std::min(acc[k], c[k]);
        }
      // Grey mode uses only the red extreme, copied to all three colour channels with alpha forced
      // to 1; colour mode keeps all four channels, alpha included.
      out.at(x, y) = grey ? Rgba{acc[0], acc[0], acc[0], 1} : acc;
    }
  return out;
}

// Opaque grey of level v, used for the black-and-white shapes.
Rgba grey(float v) { return {v, v, v, 1}; }

class PixMorphologyTest : public vxtest::GlTest {};

// Grey and RGB dilation and erosion of `in` against the CPU's, to the byte.
void expectDilationAndErosionMatch(const Picture& in, unsigned radius, int n) {
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(std::make_shared<pix::PixDilationFilter>(radius), in),
                                            morph(in, n, Op::Max, true), 0))
      << "dilation " << radius;
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(std::make_shared<pix::PixErosionFilter>(radius), in),
                                            morph(in, n, Op::Min, true), 0))
      << "erosion " << radius;
  EXPECT_TRUE(vxtest::filters::picturesNear(
      vxtest::filters::render(std::make_shared<pix::PixRGBDilationFilter>(radius), in), morph(in, n, Op::Max, false), 0))
      << "RGB dilation " << radius;
  EXPECT_TRUE(vxtest::filters::picturesNear(
      vxtest::filters::render(std::make_shared<pix::PixRGBErosionFilter>(radius), in), morph(in, n, Op::Min, false), 0))
      << "RGB erosion " << radius;
}

TEST_F(PixMorphologyTest, PassesMatchTheReferenceAtEachRadius) {
  const Picture in = Picture::synthetic(21, 17);
  for (unsigned radius : {0u, 1u, 2u, 3u, 4u, 10u}) {
    // The filters are held to a half-width between 1 and 4: radius 0 is compared with n = 1 (a 3 x
    // 3 window), and radius 10 with n = 4 (a 9 x 9 window).
    const int n = int(std::clamp(radius, 1u, 4u));
    expectDilationAndErosionMatch(in, radius, n);
    // Opening is erosion followed by dilation, and colour closing is dilation followed by erosion,
    // both using the same clamped n.
    EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(std::make_shared<pix::PixOpeningFilter>(radius), in),
                                              morph(morph(in, n, Op::Min, true), n, Op::Max, true), 0))
        << "opening " << radius;
    EXPECT_TRUE(vxtest::filters::picturesNear(
        vxtest::filters::render(std::make_shared<pix::PixRGBClosingFilter>(radius), in),
        morph(morph(in, n, Op::Max, false), n, Op::Min, false), 0))
        << "RGB closing " << radius;
  }
}

TEST_F(PixMorphologyTest, ShapesGrowShrinkAndFill) {
  Picture speck(9, 9, grey(0));
  speck.at(4, 4) = grey(1);
  Picture square(9, 9, grey(0));
  for (int y = 3; y <= 5; ++y)
    for (int x = 3; x <= 5; ++x) square.at(x, y) = grey(1);
  // A radius-1 dilation spreads the lone speck over the 3 x 3 square from 3 to 5; erosion removes
  // it, because every 3 x 3 window holds black.
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(std::make_shared<pix::PixDilationFilter>(1), speck), square, 0));
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(std::make_shared<pix::PixErosionFilter>(1), speck),
                                            Picture(9, 9, grey(0)), 0));

  // Opening removes the lone speck and keeps a 5 x 5 square.
  Picture scene(16, 12, grey(0));
  // The speck at (2, 2) has no lit neighbour, and the 5 x 5 square spans x 8 to 12 and y 4 to 8.
  scene.at(2, 2) = grey(1);
  for (int y = 4; y <= 8; ++y)
    for (int x = 8; x <= 12; ++x) scene.at(x, y) = grey(1);
  Picture kept = scene;
  kept.at(2, 2) = grey(0);
  // Whatever the default radius is, the expected picture keeps the 5 x 5 square whole and drops
  // only the speck, for both the grey and the colour opening.
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(std::make_shared<pix::PixOpeningFilter>(), scene), kept, 0));
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(std::make_shared<pix::PixRGBOpeningFilter>(), scene), kept, 0));

  // Closing fills a one-pixel hole in white.
  Picture holed(9, 9, grey(1));
  holed.at(4, 4) = grey(0);
  // Dilation covers the black hole with its white neighbours, and erosion of an all-white picture
  // stays white.
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(std::make_shared<pix::PixClosingFilter>(), holed),
                                            Picture(9, 9, grey(1)), 0));
}

TEST_F(PixMorphologyTest, GroupSpacingReachesBothMembers) {
  auto opening = std::make_shared<pix::PixOpeningFilter>();
  // A spacing set on the opening group must reach its inner erosion and dilation, and the output
  // must match min then max with x offsets two texels apart.
  opening->setHorizontalTexelSpacing(2.0f);
  EXPECT_EQ(opening->horizontalTexelSpacing(), 2.0f);
  EXPECT_EQ(opening->erosionFilter()->horizontalTexelSpacing(), 2.0f);
  EXPECT_EQ(opening->dilationFilter()->horizontalTexelSpacing(), 2.0f);
  const Picture in = Picture::synthetic(20, 10);
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(opening, in),
                                            morph(morph(in, 1, Op::Min, true, 2), 1, Op::Max, true, 2), 0));
}

TEST_F(PixMorphologyTest, OneStepFiltersKeepSpacingAndQuarterTurns) {
  // Radius 1 draws the square in one pass where it can: the offsets must
  // follow the spacing and the input's turn, on a frame that is not square.
  const Picture in = Picture::synthetic(23, 14);
  // Reference input for the sideways case: the picture turned right, so the spacing applies along
  // the turned picture's x.
  const Picture turned = vxtest::filters::turnedRight(in);
  struct Case {
    const char* name;
    std::function<std::shared_ptr<pix::PixTwoPassTextureSamplingFilter>()> make;
    Op op;
    bool grey;
  } cases[] = {
      {"dilation", [] { return std::make_shared<pix::PixDilationFilter>(1); }, Op::Max, true},
      {"erosion", [] { return std::make_shared<pix::PixErosionFilter>(1); }, Op::Min, true},
      {"RGB dilation", [] { return std::make_shared<pix::PixRGBDilationFilter>(1); }, Op::Max, false},
      {"RGB erosion", [] { return std::make_shared<pix::PixRGBErosionFilter>(1); }, Op::Min, false},
  };
  // Each orientation gets a freshly made filter, so nothing from the upright render carries into
  // the sideways one.
  for (const Case& c : cases)
    for (int spacing : {1, 2}) {
      auto upright = c.make();
      upright->setHorizontalTexelSpacing(static_cast<float>(spacing));
      EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(upright, in),
                                                morph(in, 1, c.op, c.grey, spacing), 0))
          << c.name << " spacing " << spacing;
      auto sideways = c.make();
      sideways->setHorizontalTexelSpacing(static_cast<float>(spacing));
      EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::renderTurnedRight(sideways, in),
                                                morph(turned, 1, c.op, c.grey, spacing), 0))
          << c.name << " turned, spacing " << spacing;
    }
}

TEST_F(PixMorphologyTest, PhotoKeepsEveryLevel) {
  // Every level of a photo, not only the synthetic picture's few: the
  // shaders' maximum and minimum must agree with the CPU's to the byte.
  auto image = plat::Image::load(vxtest::testDataPath("astronaut.png"));
  ASSERT_TRUE(image);
  // ASSERT_TRUE above ends the test if the photo does not load, so this dereference only runs on a
  // loaded image.
  const Picture whole = Picture::fromImage(*pix::pixImageFromImage(**image));
  Picture in(48, 40);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) in.at(x, y) = whole.at(x + whole.width / 3, y + whole.height / 3);
  for (unsigned radius : {1u, 2u}) {
    // Radii 1 and 2 lie inside the 1 to 4 clamp, so n equals the radius.
    const int n = int(radius);
    expectDilationAndErosionMatch(in, radius, n);
  }
}

}  // namespace pix_morphology_test
