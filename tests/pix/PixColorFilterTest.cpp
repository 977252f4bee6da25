// Colour matrix, sepia and grayscale against the CPU formulas (±2/255).
#include <gtest/gtest.h>

#include <array>

#include "pix/PixColorMatrixFilter.h"
#include "pix/PixFilterGroup.h"
#include "pix/PixGrayscaleFilter.h"
#include "pix/PixImage.h"
#include "pix/PixImageConversion.h"
#include "pix/PixPicture.h"
#include "pix/PixSepiaFilter.h"
#include "pix/RecordingTarget.h"
#include "platform/gfx/Image.h"
#include "support/GlTestHarness.h"
#include "support/TestEnvironment.h"

using namespace pix;

namespace {

using Rgba = std::array<float, 4>;

// CPU reference for a colour matrix filter. Each output channel is the dot product of the input
// RGBA with one matrix row (row `one` gives red). That result is then blended with the input by
// `intensity`: 1 keeps only the matrix result and 0 returns the input unchanged. Nothing is
// clamped, so a channel above 1 is returned as is.
Rgba applyMatrix(const PixMatrix4x4& m, float intensity, Rgba c) {
  auto dot = [&](const PixVector4& row) { return c[0] * row.one + c[1] * row.two + c[2] * row.three + c[3] * row.four; };
  Rgba out{dot(m.one), dot(m.two), dot(m.three), dot(m.four)};
  for (int i = 0; i < 4; ++i) out[i] = intensity * out[i] + (1 - intensity) * c[i];
  return out;
}

// Reads the packed value as 0xRRGGBBAA, with red in the top byte, and scales each byte by 1/255;
// 0x808080ff gives about 0.502 for each colour channel and 1 for alpha.
Rgba toFloat(uint32_t rgba) {
  return {static_cast<float>((rgba >> 24) & 255) / 255.0f, static_cast<float>((rgba >> 16) & 255) / 255.0f,
          static_cast<float>((rgba >> 8) & 255) / 255.0f, static_cast<float>(rgba & 255) / 255.0f};
}

// Eight opaque samples. The tests lay them out four per row in a 4x2 image, so sample i sits at
// pixel (i % 4, i / 4).
const std::vector<uint32_t> kSamples = {0xffffffff, 0x808080ff, 0xff0000ff, 0x00ff00ff,
                                        0x0000ffff, 0x123456ff, 0xc08040ff, 0x000000ff};

}  // namespace

class PixColorFilterTest : public vxtest::GlTest {};

TEST_F(PixColorFilterTest, ColorMatrixAndSepiaMatchTheFormula) {
  auto image = vxtest::makeImage(4, 2, kSamples);
  struct Case {
    const char* name;
    PixMatrix4x4 matrix;
    float intensity;
  } cases[] = {
      {"sepia full", PixSepiaFilter::sepiaMatrix(), 1.0f},
      {"sepia half", PixSepiaFilter::sepiaMatrix(), 0.5f},
      {"identity", PixColorMatrixFilter::identityMatrix(), 0.3f},
      {"swap", {{0, 0, 1, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}, 0.8f},
  };
  // Each case gets a fresh filter, so no matrix or intensity is left over from the case before it.
  for (const auto& c : cases) {
    auto filter = std::make_shared<PixColorMatrixFilter>();
    filter->setColorMatrix(c.matrix);
    filter->setIntensity(c.intensity);
    auto out = vxtest::filterImage(filter, image);
    ASSERT_TRUE(out) << c.name;
    for (int i = 0; i < 8; ++i) {
      // The expected colour comes from the same matrix and intensity run through the CPU formula.
      // The index-to-pixel mapping must match the 4x2 layout given to makeImage.
      Rgba want = applyMatrix(c.matrix, c.intensity, toFloat(kSamples[static_cast<size_t>(i)]));
      EXPECT_TRUE(vxtest::colorNear(*out, i % 4, i / 4, want.data())) << c.name << " sample " << i;
    }
  }
}

TEST_F(PixColorFilterTest, SepiaEdgeValues) {
  auto sepia = std::make_shared<PixSepiaFilter>();
  auto out = vxtest::filterImage(sepia, vxtest::makeImage(2, 1, {0x808080ff, 0xffffffff}));
  // The mid-gray input is checked with a tolerance of 3 instead of the default, against fixed
  // expected values rather than applyMatrix.
  const float gray[4] = {0.6f, 0.5f, 0.4f, 1.0f};
  EXPECT_TRUE(vxtest::colorNear(*out, 0, 0, gray, 3));
  auto half = std::make_shared<PixColorMatrixFilter>();
  half->setColorMatrix(PixSepiaFilter::sepiaMatrix());
  half->setIntensity(0.5f);
  out = vxtest::filterImage(half, vxtest::solidImage(1, 1, 0xffffffff));
  // At half intensity the result is the average of white and full-sepia white, per the blend in
  // applyMatrix. A blue of 0.9 therefore implies about 0.8 at full strength.
  const float white[4] = {1.0f, 1.0f, 0.9f, 1.0f};
  EXPECT_TRUE(vxtest::colorNear(*out, 0, 0, white));
}

TEST_F(PixColorFilterTest, GrayscaleMatchesLuminance) {
  auto gray = std::make_shared<PixGrayscaleFilter>();
  auto out = vxtest::filterImage(gray, vxtest::makeImage(4, 2, kSamples));
  for (int i = 0; i < 8; ++i) {
    Rgba c = toFloat(kSamples[static_cast<size_t>(i)]);
    // Luminance weights for red, green and blue, with alpha kept. Pure green (0x00ff00ff) gives l
    // = 0.7154 and pure blue gives 0.0721.
    float l = 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
    const float want[4] = {l, l, l, c[3]};
    EXPECT_TRUE(vxtest::colorNear(*out, i % 4, i / 4, want)) << "sample " << i;
  }
}

// Luminance-only input passes through: the targets get the input texture,
// the filter's own rotation and the unrotated size.
TEST_F(PixColorFilterTest, GrayscaleHandsMonochromeInputThrough) {
  auto gray = std::make_shared<PixGrayscaleFilter>();
  auto target = std::make_shared<vxtest::RecordingTarget>();
  gray->addTarget(target);
  dispatchSyncOnContextQueue([&] {
    // The monochrome flag is set before the frame arrives, so the filter takes its pass-through
    // path for this frame.
    gray->setCurrentlyReceivingMonochromeInput(true);
    gray->setInputRotation(PixRotationLeft, 0);
    gray->setInputSize({640, 480}, 0);
    gray->setInputTexture(77, 0);
    gray->newFrameReadyAtTime(plat::MediaTime::make(1, 30), 0);
  });
  // Texture 77 reaches the target unchanged, and no framebuffer of the filter's own is created
  // because nothing was rendered.
  EXPECT_EQ(target->texture, 77u);
  EXPECT_EQ(target->rotation, PixRotationLeft);
  EXPECT_EQ(target->size, (PixSize{640, 480}));
  EXPECT_EQ(gray->filterFramebuffer(), 0u);
  EXPECT_TRUE(gray->wantsMonochromeInput());
}

TEST_F(PixColorFilterTest, CoffeeThroughSepiaMatchesTheCpuReference) {
  auto loaded = plat::Image::load(vxtest::testDataPath("coffee.png"));
  ASSERT_TRUE(loaded.ok());
  auto source = pixImageFromImage(**loaded);
  auto sepia = std::make_shared<PixSepiaFilter>();
  auto out = vxtest::filterImage(sepia, source);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->width(), source->width());
  ASSERT_EQ(out->height(), source->height());
  int mismatches = 0;
  // Every pixel of the decoded image is compared. Counting mismatches gives one failing
  // expectation instead of one per pixel.
  for (int y = 0; y < source->height(); ++y)
    for (int x = 0; x < source->width(); ++x) {
      uint8_t c[4];
      source->rgbaAt(x, y, c);
      Rgba in{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
      Rgba want = applyMatrix(PixSepiaFilter::sepiaMatrix(), 1.0f, in);
      if (!vxtest::colorNear(*out, x, y, want.data())) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(PixColorFilterTest, GroupPassesFramesThroughItsChain) {
  auto group = std::make_shared<PixFilterGroup>();
  auto a = std::make_shared<PixSepiaFilter>();
  auto b = std::make_shared<PixFilter>();
  auto c = std::make_shared<PixGrayscaleFilter>();
  // `a` feeds `c` directly; `b` is a second initial filter with no targets, so it only receives
  // the group's input.
  a->addTarget(c);
  group->addFilter(a);
  group->addFilter(b);
  group->addFilter(c);
  group->setInitialFilters({a, b});
  group->setTerminalFilter(c);
  auto target = std::make_shared<vxtest::RecordingTarget>();
  group->addTarget(target);
  // `c` had no targets before, so the group's own target was attached to its terminal filter.
  EXPECT_EQ(c->targets().size(), 1u);
  auto picture = PixPicture::create(vxtest::solidImage(2, 2, 0xff0000ff));
  picture->addTarget(group);
  vxtest::processAndWait(*picture);
  EXPECT_EQ(target->frames, 1);
  auto grouped = group->imageFromCurrentlyProcessedOutput();
  ASSERT_TRUE(grouped);
  Rgba sepiaRed = applyMatrix(PixSepiaFilter::sepiaMatrix(), 1.0f, {1, 0, 0, 1});
  // Only the red channel is clamped to 1 before the grayscale weights. This matches the sepia
  // intermediate, which cannot store values above 1.
  float l = 0.2125f * std::fmin(sepiaRed[0], 1) + 0.7154f * sepiaRed[1] + 0.0721f * sepiaRed[2];
  const float want[4] = {l, l, l, 1};
  EXPECT_TRUE(vxtest::colorNear(*grouped, 0, 0, want));
  EXPECT_NE(b->filterFramebuffer(), 0u);  // the second initial filter rendered too

  auto onlyGray = std::make_shared<PixFilterGroup>();
  onlyGray->setInitialFilters({std::make_shared<PixGrayscaleFilter>()});
  // A group reports wanting monochrome input when its only initial filter does.
  EXPECT_TRUE(onlyGray->wantsMonochromeInput());
  group->removeFilter(a);
  // Removing `a` from the group leaves its link to `c` in place.
  EXPECT_EQ(a->targets().size(), 1u);
}

TEST_F(PixColorFilterTest, GroupIgnoredInputStillNeedsItsReleaseReport) {
  auto group = std::make_shared<PixFilterGroup>();
  auto a = std::make_shared<PixFilter>();
  auto b = std::make_shared<PixFilter>();
  group->setInitialFilters({a, b});
  group->setTerminalFilter(a);
  // `b` still gets the group's input size but is not sent frames.
  group->setInputFilterToIgnoreForUpdates(b);
  struct Source : PixOutput {
    int cleanups = 0;
    void cleanupOutputImage() override { ++cleanups; }
    // Sets the retain count to the number of targets, here 1 (the group). The group then releases
    // the texture to this source once, after all its initial filters have reported.
    void startFrame() { outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size()); }
  };
  auto source = std::make_shared<Source>();
  source->addTarget(group);
  dispatchSyncOnContextQueue([&] {
    source->startFrame();
    group->setInputSize({2, 2}, 0);
    group->conserveMemoryForNextFrame();
    group->newFrameReadyAtTime(plat::MediaTime::make(1, 30), 0);
  });
  EXPECT_EQ(b->filterFramebuffer(), 0u);  // b got no frame
  // `a` rendered and reported, but the group waits for `b` before releasing the source's texture.
  EXPECT_EQ(source->cleanups, 0);         // a reported, b not yet
  group->textureNoLongerNeededForTarget(b.get());
  // `b`'s report completes the set, so the source cleans up exactly once.
  EXPECT_EQ(source->cleanups, 1);
}

// A filter that outlives its group no longer reports texture releases to it
// (a report to a freed group is caught by the address sanitizer).
TEST_F(PixColorFilterTest, InitialFilterOutlivingItsGroupForgetsIt) {
  auto kept = std::make_shared<PixFilter>();
  auto replaced = std::make_shared<PixFilter>();
  {
    auto group = std::make_shared<PixFilterGroup>();
    group->addFilter(kept);
    group->setInitialFilters({replaced});
    group->setTerminalFilter(kept);
    auto picture = PixPicture::create(vxtest::solidImage(2, 2, 0xff0000ff));
    picture->addTarget(group);
    // Replacing the initial filters detaches `replaced` from the group while the group is still
    // alive.
    group->setInitialFilters({kept});  // `replaced` is no longer the group's
    // Removing and re-adding the group as the picture's target links the picture to the new
    // initial filter.
    picture->removeTarget(group);
    picture->addTarget(group);
    vxtest::processAndWait(*picture);
  }
  // Both filters outlive the group and are now fed a frame directly. Neither may report a texture
  // release to the destroyed group.
  for (auto& filter : {kept, replaced}) {
    filter->conserveMemoryForNextFrame();
    dispatchSyncOnContextQueue([&] {
      filter->setInputSize({2, 2}, 0);
      filter->newFrameReadyAtTime(plat::MediaTime::invalid(), 0);
    });
  }
}
