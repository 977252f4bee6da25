/*
 * Exercises the base PixFilter on the GL test fixture: the eight input rotations applied to a 3x2
 * image, the rotated-point maths and coordinate table, framebuffer sizing from input size and
 * rotation, forced processing sizes, end-of-processing propagation, per-filter uniform values on a
 * shared program, and the background around a partial draw. GL work runs on the shared context
 * queue, either through dispatchSyncOnContextQueue or through processAndWait on a picture source.
 * Read-backs compare exact packed pixels for the rotations and colours within a tolerance
 * elsewhere.
 */
#include <gtest/gtest.h>

#include "pix/PixContext.h"
#include "pix/PixFilter.h"
#include "pix/PixPicture.h"
#include "pix/RecordingTarget.h"
#include "support/GlTestHarness.h"

using namespace pix;
using vxtest::makeImage;
using vxtest::pixelAt;

namespace {

using vxtest::kPixels3x2;

// The input texel that output pixel (ox, oy) samples under `mode`.
uint32_t expectedRotated(int mode, int ox, int oy, int outW, int outH) {
  // The centre of output pixel ox in normalised coordinates; for ox = 1 and outW = 3 this gives
  // 1.5 / 3 = 0.5.
  float x = (static_cast<float>(ox) + 0.5f) / static_cast<float>(outW);
  float y = (static_cast<float>(oy) + 0.5f) / static_cast<float>(outH);
  // rotatedPoint maps the output point back to the input point that is sampled under this mode.
  PixPoint in = PixFilter::rotatedPoint({x, y}, static_cast<PixRotationMode>(mode));
  // Scaling by the 3x2 input and truncating picks the texel, so x = 0.83 gives column 2;
  // kPixels3x2 is stored row by row, three to a row.
  int ix = static_cast<int>(in.x * 3), iy = static_cast<int>(in.y * 2);
  return kPixels3x2[static_cast<size_t>(iy * 3 + ix)];
}

}  // namespace

// The GL fixture gives each test a context for the filters to draw with.
class PixFilterTest : public vxtest::GlTest {};

// All eight rotation modes, 0 to 7, are pushed through one filter; quarter turns swap the sides,
// so the 3x2 input comes out 2x3.
TEST_F(PixFilterTest, RotationModesThroughAFilter) {
  auto picture = PixPicture::create(makeImage(3, 2, kPixels3x2));
  auto filter = std::make_shared<PixFilter>();
  picture->addTarget(filter);
  for (int mode = 0; mode < 8; ++mode) {
    filter->setInputRotation(static_cast<PixRotationMode>(mode), 0);
    vxtest::processAndWait(*picture);
    auto out = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
    ASSERT_TRUE(out);
    // Only quarter turns change the output's shape; the other modes keep it at 3x2.
    const bool quarter = isQuarterTurn(static_cast<PixRotationMode>(mode));
    ASSERT_EQ(out->width(), quarter ? 2 : 3) << "mode " << mode;
    ASSERT_EQ(out->height(), quarter ? 3 : 2) << "mode " << mode;
    for (int y = 0; y < out->height(); ++y)
      for (int x = 0; x < out->width(); ++x)
        EXPECT_EQ(pixelAt(*out, x, y), expectedRotated(mode, x, y, out->width(), out->height()))
            << "mode " << mode << " at " << x << "," << y;
  }
}

// Left takes (0.2, 0.3) to (0.7, 0.2) and 180 degrees takes it to (0.8, 0.7); the unrotated table
// holds four (s, t) pairs: (0,0), (1,0), (0,1), (1,1).
TEST_F(PixFilterTest, RotatedPointAndCoordinateTable) {
  PixPoint left = PixFilter::rotatedPoint({0.2f, 0.3f}, PixRotationLeft);
  EXPECT_NEAR(left.x, 0.7f, 1e-6);
  EXPECT_NEAR(left.y, 0.2f, 1e-6);
  PixPoint half = PixFilter::rotatedPoint({0.2f, 0.3f}, PixRotation180);
  EXPECT_NEAR(half.x, 0.8f, 1e-6);
  EXPECT_NEAR(half.y, 0.7f, 1e-6);
  const GLfloat* none = PixFilter::textureCoordinatesForRotation(PixRotationNone);
  EXPECT_EQ(std::vector<GLfloat>(none, none + 8), (std::vector<GLfloat>{0, 0, 1, 0, 0, 1, 1, 1}));
}

// With a left rotation a 640x480 input gives a 480x640 framebuffer, and the target is told that
// turned size.
TEST_F(PixFilterTest, FramebufferFollowsInputSizeAndRotation) {
  auto filter = std::make_shared<PixFilter>();
  auto target = std::make_shared<vxtest::RecordingTarget>();
  filter->addTarget(target);
  // The input calls run on the context queue, where the filter does its GL work.
  dispatchSyncOnContextQueue([&] {
    filter->setInputRotation(PixRotationLeft, 0);
    filter->setInputSize({640, 480}, 0);
    filter->newFrameReadyAtTime(plat::MediaTime::make(1, 30), 0);
  });
  EXPECT_EQ(filter->sizeOfFBO(), (PixSize{480, 640}));
  EXPECT_EQ(target->size, (PixSize{480, 640}));
  // Kept to show that a second frame of the same size reuses the framebuffer instead of making a
  // new one.
  GLuint firstFramebuffer = filter->filterFramebuffer();
  target->calls.clear();
  dispatchSyncOnContextQueue([&] {
    filter->setInputSize({640, 480}, 0);
    filter->newFrameReadyAtTime(plat::MediaTime::make(2, 30), 0);
  });
  EXPECT_EQ(filter->filterFramebuffer(), firstFramebuffer);
  // On a repeated frame the target still hears the size and then the frame.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"size 480x640@0", "frame@0"}));
  target->calls.clear();
  dispatchSyncOnContextQueue([&] { filter->setInputSize({320, 240}, 0); });
  // A new input size on its own hands the target the filter's output texture, which the target
  // records.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"texture 1@0"}));
  EXPECT_EQ(target->texture, filter->outputTexture());
}

// A forced size replaces the input size outright, so 640x480 still gives 100x100.
TEST_F(PixFilterTest, ForcedSizes) {
  auto filter = std::make_shared<PixFilter>();
  filter->forceProcessingAtSize({100, 100});
  dispatchSyncOnContextQueue([&] { filter->setInputSize({640, 480}, 0); });
  EXPECT_EQ(filter->sizeOfFBO(), (PixSize{100, 100}));
  auto target = std::make_shared<vxtest::RecordingTarget>();
  filter->addTarget(target);
  // conserveMemoryForNextFrame is not passed on as a "conserve" call to the filter's targets.
  filter->conserveMemoryForNextFrame();
  EXPECT_TRUE(target->calls.end() == std::find(target->calls.begin(), target->calls.end(), "conserve"));

  auto fitted = std::make_shared<PixFilter>();
  fitted->forceProcessingAtSizeRespectingAspectRatio({100, 100});
  dispatchSyncOnContextQueue([&] { fitted->setInputSize({640, 480}, 0); });
  // Respecting the aspect ratio fits 640x480 inside 100x100: the scale is 100 / 640 = 0.15625, so
  // the height is 480 * 0.15625 = 75.
  EXPECT_EQ(fitted->sizeOfFBO(), (PixSize{100, 75}));
}

TEST_F(PixFilterTest, EndProcessingReachesTargetsOnce) {
  auto filter = std::make_shared<PixFilter>();
  auto target = std::make_shared<vxtest::RecordingTarget>();
  filter->addTarget(target);
  // Calls recorded while the target was being attached are cleared, so only endProcessing's calls
  // are counted.
  target->calls.clear();
  filter->endProcessing();
  // A second endProcessing must not reach the target again.
  filter->endProcessing();
  EXPECT_EQ(target->calls, (std::vector<std::string>{"end"}));
}

// Two filters with the same shader share one program but keep their own
// uniform values; the caller's array may die right after the call.
TEST_F(PixFilterTest, UniformsAreReplayedPerFilterAndArraysCopied) {
  // The shader writes level[0] into red and level[1] into green, so the output colour shows which
  // values a filter held when it drew.
  const char* shader =
      "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; uniform lowp float level[2]; "
      "void main() { gl_FragColor = vec4(level[0], level[1], 0.0, 1.0); }";
  auto a = std::make_shared<PixFilter>(shader);
  auto b = std::make_shared<PixFilter>(shader);
  // The same shader source gives both filters one program object.
  EXPECT_EQ(a->filterProgram(), b->filterProgram());
  {
    std::vector<GLfloat> values{0.25f, 0.5f};
    a->setFloatArray(values.data(), 2, "level");
    // Overwriting the caller's vector after the call must not change what a will draw with.
    values = {1.0f, 0.0f};
    b->setFloatArray(values.data(), 2, "level");
    values = {0.0f, 0.0f};
    // The temporary vector dies at the end of this statement, before any drawing, so a's last
    // values, 0.75 and 0.125, must have been copied.
    a->setFloatArray(std::vector<GLfloat>{0.75f, 0.125f}.data(), 2, "level");
  }
  auto image = vxtest::solidImage(2, 2, 0x808080ff);
  auto outA = vxtest::filterImage(a, image);
  auto outB = vxtest::filterImage(b, image);
  // a draws with its last setting and b keeps its own values, even though the two share one
  // program.
  const float wantA[4] = {0.75f, 0.125f, 0, 1}, wantB[4] = {1, 0, 0, 1};
  EXPECT_TRUE(vxtest::colorNear(*outA, 0, 0, wantA));
  EXPECT_TRUE(vxtest::colorNear(*outB, 1, 1, wantB));
}

// A draw over the whole frame needs no clear; a smaller quad still gets the
// background colour around it.
TEST_F(PixFilterTest, PartialQuadLeavesTheBackgroundAroundIt) {
  // Draws a quad over the left half of clip space, x from -1 to 0, sampling the left half of the
  // texture, s from 0 to 0.5.
  struct LeftHalf : PixFilter {
    void newFrameReadyAtTime(const plat::MediaTime& t, int) override {
      static const GLfloat left[8] = {-1, -1, 0, -1, -1, 1, 0, 1};
      static const GLfloat coordinates[8] = {0, 0, 0.5f, 0, 0, 1, 0.5f, 1};
      // The draw covers only part of the frame, so the rest must come from the background clear.
      renderToTextureWithVertices(left, coordinates, filterSourceTexture_);
      informTargetsAboutNewFrameAtTime(t);
    }
  };
  auto filter = std::make_shared<LeftHalf>();
  // Blue background, against a red input.
  filter->setBackgroundColor(0, 0, 1, 1);
  auto picture = PixPicture::create(vxtest::solidImage(4, 4, 0xff0000ff));
  picture->addTarget(filter);
  vxtest::processAndWait(*picture);
  auto out = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  ASSERT_TRUE(out);
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
  // In a 4-wide frame, x = 0 lies under the quad and shows red, while x = 3 lies outside it and
  // shows the blue background.
  EXPECT_TRUE(vxtest::colorNear(*out, 0, 1, red));
  EXPECT_TRUE(vxtest::colorNear(*out, 3, 1, blue));
}
