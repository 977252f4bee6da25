// When multi-input filters render, and the two-pass / sampling set-up.
#include <gtest/gtest.h>

#include "pix/Pix3x3TextureSamplingFilter.h"
#include "pix/PixPicture.h"
#include "pix/PixThreeInputFilter.h"
#include "pix/PixTwoInputFilter.h"
#include "pix/PixTwoPassTextureSamplingFilter.h"
#include "pix/RecordingTarget.h"
#include "support/GlTestHarness.h"

using namespace pix;
using plat::MediaTime;

namespace {
// Averages the two inputs half and half, each read through its own texture coordinate.
const char* kBlend2 =
    "varying highp vec2 textureCoordinate; varying highp vec2 textureCoordinate2; uniform sampler2D "
    "inputImageTexture; uniform sampler2D inputImageTexture2; void main() { gl_FragColor = "
    "texture2D(inputImageTexture, textureCoordinate) * 0.5 + texture2D(inputImageTexture2, textureCoordinate2) * "
    "0.5; }";
// Builds each pixel from one channel per input: red from input 0, green from input 1, blue from
// input 2, with alpha fixed at 1. A wrong texture-to-index mapping therefore changes the result.
const char* kBlend3 =
    "varying highp vec2 textureCoordinate; varying highp vec2 textureCoordinate2; varying highp vec2 "
    "textureCoordinate3; uniform sampler2D inputImageTexture; uniform sampler2D inputImageTexture2; uniform "
    "sampler2D inputImageTexture3; void main() { gl_FragColor = vec4(texture2D(inputImageTexture, "
    "textureCoordinate).r, texture2D(inputImageTexture2, textureCoordinate2).g, texture2D(inputImageTexture3, "
    "textureCoordinate3).b, 1.0); }";

// Frame n on a 30-per-second clock, e.g. video(3) is 3/30 s. These finite times stand for video
// frames, while MediaTime::indefinite() stands for a still.
MediaTime video(int n) { return MediaTime::make(n, 30); }
}  // namespace

class PixMultiInputFilterTest : public vxtest::GlTest {
 protected:
  // Hooks a RecordingTarget to the filter and gives input 0 a 2x2 size. This runs on the context
  // queue, the same queue frame() uses, so it is ordered with the filter's rendering.
  template <typename F>
  std::shared_ptr<vxtest::RecordingTarget> attach(const std::shared_ptr<F>& filter) {
    auto target = std::make_shared<vxtest::RecordingTarget>();
    filter->addTarget(target);
    dispatchSyncOnContextQueue([&] { filter->setInputSize({2, 2}, 0); });
    return target;
  }
  template <typename F>
  void frame(const std::shared_ptr<F>& filter, MediaTime t, int index) {
    dispatchSyncOnContextQueue([&] { filter->newFrameReadyAtTime(t, index); });
  }
};

TEST_F(PixMultiInputFilterTest, TwoInputTimingRules) {
  // One delivery: its time and input index, the running total of frames the target should have
  // seen afterwards, and the time of the last rendered frame. Steps that leave timeOut as {} skip
  // the time check.
  struct Step {
    MediaTime time;
    int index;
    int framesAfter;
    MediaTime timeOut;
  };
  struct Case {
    const char* name;
    bool disableSecond;
    std::vector<Step> steps;
  } cases[] = {
      {"video pairs render once with the first input's time", false,
       {{video(1), 0, 0, {}}, {video(2), 1, 1, video(1)}, {video(3), 1, 1, {}}, {video(4), 0, 2, video(4)}}},
      {"camera meets still: every camera frame renders with its own time", false,
       {{MediaTime::indefinite(), 1, 0, {}}, {video(5), 0, 1, video(5)}, {video(6), 0, 2, video(6)}}},
      {"second check disabled: input 0 alone renders", true,
       {{video(7), 0, 1, video(7)}, {video(8), 0, 2, video(8)}}},
  };
  // Each case gets a fresh filter and target, so no input state leaks between cases. The first
  // case traces as follows: video(1) on input 0 renders nothing. video(2) on input 1 completes the
  // pair and renders with time video(1). Another frame on input 1 alone renders nothing. video(4)
  // on input 0 then renders with its own time.
  for (const auto& c : cases) {
    auto filter = std::make_shared<PixTwoInputFilter>(kBlend2);
    // With the second-frame check off, frames on input 0 render alone, each stamped with its own
    // time.
    if (c.disableSecond) filter->disableSecondFrameCheck();
    auto target = attach(filter);
    for (const auto& step : c.steps) {
      frame(filter, step.time, step.index);
      EXPECT_EQ(target->frames, step.framesAfter) << c.name;
      if (step.timeOut.isValid()) {
        EXPECT_EQ(target->lastTime, step.timeOut) << c.name;
      }
    }
  }
}

// The still on input 2 is delivered once, before any video. Only when both video inputs have
// delivered video(1) does a frame render, timed by video(1).
TEST_F(PixMultiInputFilterTest, ThreeInputsWithAStillOnTheThird) {
  auto filter = std::make_shared<PixThreeInputFilter>(kBlend3);
  auto target = attach(filter);
  frame(filter, MediaTime::indefinite(), 2);
  frame(filter, video(1), 0);
  EXPECT_EQ(target->frames, 0);
  frame(filter, video(1), 1);
  EXPECT_EQ(target->frames, 1);
  EXPECT_EQ(target->lastTime, video(1));
  frame(filter, video(2), 0);
  frame(filter, video(2), 1);
  EXPECT_EQ(target->frames, 1);  // the still is not seen again by either video input's rule
}

// Each attached source takes the filter's next free texture index, counting 0, 1, 2 in attachment
// order.
TEST_F(PixMultiInputFilterTest, TextureIndicesFollowAttachment) {
  auto filter = std::make_shared<PixThreeInputFilter>(kBlend3);
  auto a = PixPicture::create(vxtest::solidImage(2, 2, 0xff0000ff));
  auto b = PixPicture::create(vxtest::solidImage(2, 2, 0x00ff00ff));
  auto c = PixPicture::create(vxtest::solidImage(2, 2, 0x0000ffff));
  EXPECT_EQ(filter->nextAvailableTextureIndex(), 0);
  a->addTarget(filter);
  EXPECT_EQ(filter->nextAvailableTextureIndex(), 1);
  b->addTarget(filter);
  EXPECT_EQ(filter->nextAvailableTextureIndex(), 2);
  c->addTarget(filter);
  vxtest::processAndWait(*a);
  vxtest::processAndWait(*b);
  vxtest::processAndWait(*c);
  auto out = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  ASSERT_TRUE(out);
  // kBlend3 takes one channel from each input, so this expected value depends on a, b and c
  // landing at indices 0, 1 and 2.
  EXPECT_EQ(vxtest::pixelAt(*out, 1, 1), 0xffffffffu);
  auto two = std::make_shared<PixTwoInputFilter>(kBlend2);
  a->addTarget(two);
  // The two-input filter keeps its own index counter, so attaching a takes index 0 here.
  EXPECT_EQ(two->nextAvailableTextureIndex(), 1);
  a->removeTarget(two);  // zero size at index 0
  EXPECT_EQ(two->nextAvailableTextureIndex(), 0);
}

TEST_F(PixMultiInputFilterTest, TwoInputBlendTurnsEachInputByItsOwnRotation) {
  auto filter = std::make_shared<PixTwoInputFilter>(kBlend2);
  auto left = PixPicture::create(vxtest::makeImage(2, 1, {0xff0000ff, 0x000000ff}));
  auto right = PixPicture::create(vxtest::makeImage(2, 1, {0x00ff00ff, 0x000000ff}));
  left->addTarget(filter);
  right->addTarget(filter);
  // Only input 1 is flipped. At x = 0 the blend mixes left's first pixel with right's second; at x
  // = 1 it mixes left's second with right's first, giving the two expected colours below.
  filter->setInputRotation(PixRotationFlipHorizontal, 1);
  vxtest::processAndWait(*left);
  vxtest::processAndWait(*right);
  auto out = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  const float at0[4] = {0.5f, 0, 0, 1}, at1[4] = {0, 0.5f, 0, 1};
  EXPECT_TRUE(vxtest::colorNear(*out, 0, 0, at0));
  EXPECT_TRUE(vxtest::colorNear(*out, 1, 0, at1));
}

TEST_F(PixMultiInputFilterTest, SamplingOffsetsFollowSizeAndRotation) {
  // The offsets are multiplied by 0.0, so they never move the sample; the shader only needs to
  // declare the offset uniforms.
  const char* pass =
      "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; uniform highp float "
      "texelWidthOffset; uniform highp float texelHeightOffset; void main() { gl_FragColor = "
      "texture2D(inputImageTexture, textureCoordinate + vec2(texelWidthOffset, texelHeightOffset) * 0.0); }";
  auto twoPass = std::make_shared<PixTwoPassTextureSamplingFilter>(kPixVertexShaderString, pass,
                                                                   kPixVertexShaderString, pass);
  dispatchSyncOnContextQueue([&] {
    // Rotation is set before setupFilterForSize, so the offsets follow the turned input. For
    // 480x640, the vertical pass steps 1/640 along x and 0 along y, and the horizontal pass steps
    // 1/480 along x.
    twoPass->setInputRotation(PixRotationRight, 0);
    twoPass->setupFilterForSize({480, 640});
  });
  EXPECT_FLOAT_EQ(twoPass->verticalPassOffsets().x, 1.0f / 640);
  EXPECT_FLOAT_EQ(twoPass->verticalPassOffsets().y, 0.0f);
  EXPECT_FLOAT_EQ(twoPass->horizontalPassOffsets().x, 1.0f / 480);

  const char* edge =
      "varying highp vec2 textureCoordinate; varying highp vec2 leftTextureCoordinate; varying highp vec2 "
      "rightTextureCoordinate; uniform sampler2D inputImageTexture; void main() { gl_FragColor = "
      "texture2D(inputImageTexture, rightTextureCoordinate) - texture2D(inputImageTexture, leftTextureCoordinate) + "
      "vec4(0.0, 0.0, 0.0, 1.0); }";
  auto sampler = std::make_shared<Pix3x3TextureSamplingFilter>(edge);
  dispatchSyncOnContextQueue([&] {
    // Unlike the two-pass filter, the 3x3 sampler under PixRotationLeft still takes texelWidth
    // 1/480 from the width and texelHeight 1/640 from the height.
    sampler->setInputRotation(PixRotationLeft, 0);
    sampler->setupFilterForSize({480, 640});
  });
  EXPECT_FLOAT_EQ(sampler->texelWidth(), 1.0f / 480);
  // Setting a texel width by hand stops later setupFilterForSize calls from recomputing either
  // size. After setup at 100x100, the width stays 0.5 and the height keeps 1/640 from the 480x640
  // setup.
  sampler->setTexelWidth(0.5f);
  dispatchSyncOnContextQueue([&] { sampler->setupFilterForSize({100, 100}); });
  EXPECT_FLOAT_EQ(sampler->texelWidth(), 0.5f);
  EXPECT_FLOAT_EQ(sampler->texelHeight(), 1.0f / 640);
}

// A horizontal ramp through a 3x3 right-minus-left kernel, and a two-pass
// filter whose output is the second pass, cleared to opaque black.
TEST_F(PixMultiInputFilterTest, TwoPassOutputIsTheSecondPass) {
  // The first pass keeps the red channel and writes 0.25 green, 0 blue and opaque alpha.
  const char* first =
      "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; void main() { gl_FragColor = "
      "vec4(texture2D(inputImageTexture, textureCoordinate).r, 0.25, 0.0, 1.0); }";
  // The second pass keeps red and green, sets blue to 0.5 and halves alpha, so its result can be
  // told apart from the first pass's.
  const char* second =
      "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; void main() { lowp vec4 c = "
      "texture2D(inputImageTexture, textureCoordinate); gl_FragColor = vec4(c.r, c.g, 0.5, c.a * 0.5); }";
  auto filter = std::make_shared<PixTwoPassFilter>(first, second);
  filter->setBackgroundColor(1, 1, 1, 1);
  auto picture = PixPicture::create(vxtest::solidImage(3, 3, 0xcc0000ff));
  auto target = std::make_shared<vxtest::RecordingTarget>();
  picture->addTarget(filter);
  filter->addTarget(target);
  vxtest::processAndWait(*picture);
  GLuint shown = 0;
  // textureForOutput is read on the context queue. The target must have received exactly this
  // texture, and it must differ from outputTexture.
  dispatchSyncOnContextQueue([&] { shown = filter->textureForOutput(); });
  EXPECT_EQ(target->texture, shown);
  EXPECT_NE(shown, filter->outputTexture());
  auto out = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  // Red passes unchanged through both passes. Green 0.25 comes from the first pass; blue 0.5 and
  // alpha 1 x 0.5 come from the second.
  const float want[4] = {0.8f, 0.25f, 0.5f, 0.5f};
  EXPECT_TRUE(vxtest::colorNear(*out, 1, 1, want));
}
