// The low- and high-pass filters over a few frames: a running average that
// feeds its own output back through a one-frame buffer, and the difference
// of the frame from it.
#include <gtest/gtest.h>

#include "pix/filters/PixDifferenceBlendFilter.h"
#include "pix/filters/PixDissolveBlendFilter.h"
#include "pix/filters/PixHighPassFilter.h"
#include "pix/filters/PixLowPassFilter.h"
#include "pix/filters/FilterHarness.h"

namespace pix_frame_average_test {

using vxtest::filters::Picture;
using vxtest::filters::Rgba;

// Expected blend: for each of the four channels, including alpha, a + (b − a)·t, quantised like an
// 8-bit render. For example, a = 0.8, b = 0, t = 0.25 gives 0.6.
Picture mixed(const Picture& a, const Picture& b, float t) {
  Picture out(a.width, a.height);
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (size_t k = 0; k < 4; ++k) out.pixels[i][k] = a.pixels[i][k] + (b.pixels[i][k] - a.pixels[i][k]) * t;
  return vxtest::filters::quantised(out);
}

// |frame − average| on RGB only. Alpha stays the frame's, because out starts as a copy. For
// example, 0.7 against 0.4 gives 0.3.
Picture difference(const Picture& frame, const Picture& average) {
  Picture out = frame;
  for (size_t i = 0; i < frame.pixels.size(); ++i)
    for (size_t k = 0; k < 3; ++k) out.pixels[i][k] = std::fabs(frame.pixels[i][k] - average.pixels[i][k]);
  return out;
}

// A frame unlike the synthetic one: (r, g, b, a) becomes (1 − g, b, r, a), quantised so it is
// exact in 8 bits.
Picture secondFrame() {
  Picture p = Picture::synthetic(16, 12);
  for (auto& c : p.pixels) c = Picture::quantised({1 - c[1], c[2], c[0], c[3]});
  return p;
}

class PixFrameAverageTest : public vxtest::GlTest {};

TEST_F(PixFrameAverageTest, BlendsOfTheTwo) {
  const Picture a = Picture::synthetic(16, 12), b = secondFrame();
  auto dissolve = std::make_shared<pix::PixDissolveBlendFilter>();
  EXPECT_EQ(dissolve->mix(), 0.5f);
  dissolve->setMix(0.3f);
  auto second = pix::PixPicture::create(b.toImage());
  // b goes to input 1, and render supplies a as input 0. b is processed first so the blend already
  // holds it.
  second->addTarget(dissolve, 1);
  vxtest::processAndWait(*second);
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(dissolve, a), mixed(a, b, 0.3f), 1));
  auto diff = std::make_shared<pix::PixDifferenceBlendFilter>();
  second->addTarget(diff, 1);
  vxtest::processAndWait(*second);
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(diff, a), difference(a, b), 1));
  // Unlinks both blends from the shared source.
  second->removeAllTargets();
}

TEST_F(PixFrameAverageTest, LowPassIsARunningAverage) {
  const Picture a = Picture::synthetic(16, 12), b = secondFrame();
  // Strength 1 keeps returning the first output: the empty buffer texture.
  auto keeping = std::make_shared<pix::PixLowPassFilter>();
  keeping->setFilterStrength(1.0f);
  // Captures what an empty one-frame buffer renders as, for the expected values below.
  const Picture empty = vxtest::filters::render(keeping, a);
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(keeping, b), empty, 1));

  auto passing = std::make_shared<pix::PixLowPassFilter>();
  // Strength 0 passes each frame through unchanged.
  passing->setFilterStrength(0.0f);
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(passing, a), a, 1));
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(passing, b), b, 1));

  auto lowPass = std::make_shared<pix::PixLowPassFilter>();
  EXPECT_EQ(lowPass->filterStrength(), 0.5f);
  lowPass->setFilterStrength(0.25f);
  // Each step mixes the new frame toward the previous output by the strength. So first is 75% a
  // plus 25% empty, second mixes b with first, and third mixes a with second.
  const Picture first = mixed(a, empty, 0.25f), second = mixed(b, first, 0.25f), third = mixed(a, second, 0.25f);
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(lowPass, a), first, 1));
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(lowPass, b), second, 1));
  // A looser tolerance, because rounding from three chained mixes adds up.
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(lowPass, a), third, 2));
}

TEST_F(PixFrameAverageTest, HighPassShowsWhatChanged) {
  const Picture a = Picture::synthetic(16, 12), b = secondFrame();
  auto keeping = std::make_shared<pix::PixLowPassFilter>();
  keeping->setFilterStrength(1.0f);
  const Picture empty = vxtest::filters::render(keeping, a);

  auto highPass = std::make_shared<pix::PixHighPassFilter>();
  EXPECT_EQ(highPass->filterStrength(), 0.5f);
  // The high pass's own running average at its default strength of 0.5, traced like the low pass.
  const Picture first = mixed(a, empty, 0.5f), second = mixed(b, first, 0.5f);
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(highPass, a), difference(a, first), 1));
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(highPass, b), difference(b, second), 1));
  // A still scene with strength 0: nothing changes, all black, the frame's alpha.
  highPass->setFilterStrength(0.0f);
  // At strength 0 the average is the frame itself, so RGB is 0 and b's alpha is kept.
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(highPass, b), difference(b, b), 1));
}

}  // namespace pix_frame_average_test
