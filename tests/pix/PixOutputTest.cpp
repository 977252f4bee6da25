// Source/target handshakes: attaching, detaching, conserving memory and the
// per-frame texture release.
#include <gtest/gtest.h>

#include "pix/PixFilter.h"
#include "pix/PixPicture.h"
#include "pix/RecordingTarget.h"
#include "support/GlTestHarness.h"

using namespace pix;
using vxtest::RecordingTarget;

namespace {
// A source that counts its cleanups, to watch the release handshake.
class CountingSource : public PixOutput {
 public:
  // Bumped once per cleanupOutputImage call, to count releases of the output image.
  int cleanups = 0;
  void cleanupOutputImage() override { ++cleanups; }
  // Mimics the start of a frame: the retain count is set to the number of targets, so each target
  // must report once before the output is cleaned up.
  void startFrame() { outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size()); }
};
}  // namespace

class PixOutputTest : public vxtest::GlTest {};

TEST_F(PixOutputTest, AddingTwiceKeepsOneEntryAndSendsTextureOnce) {
  auto source = std::make_shared<CountingSource>();
  auto target = std::make_shared<RecordingTarget>();
  // The target picks index 1, so every call the source makes on it is addressed to index 1, as the
  // "@1" entries show.
  target->nextIndex = 1;
  source->addTarget(target);
  source->addTarget(target);
  EXPECT_EQ(source->targets().size(), 1u);
  // The repeated addTarget produces no second texture or delegate call.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"texture 0@1", "delegate 1@1"}));
  EXPECT_EQ(target->delegate, source.get());
}

TEST_F(PixOutputTest, RemovingResetsTheTargetInOrderThenEnds) {
  auto source = std::make_shared<CountingSource>();
  auto target = std::make_shared<RecordingTarget>();
  auto stranger = std::make_shared<RecordingTarget>();
  // Removing a target that was never added makes no calls on it.
  source->removeTarget(stranger);
  EXPECT_TRUE(stranger->calls.empty());
  source->addTarget(target);
  target->calls.clear();
  source->removeTarget(target);
  // Removal resets texture to 0, size to 0x0, delegate to none and rotation to 0, in that order,
  // and only then sends end.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"texture 0@0", "size 0x0@0", "delegate 0@0", "rotation 0@0",
                                                      "end"}));
  EXPECT_TRUE(source->targets().empty());
}

TEST_F(PixOutputTest, RemoveAllResetsWithoutEnding) {
  auto source = std::make_shared<CountingSource>();
  auto a = std::make_shared<RecordingTarget>();
  auto b = std::make_shared<RecordingTarget>();
  a->monochrome = true;
  source->addTarget(a);
  source->addTarget(b);
  // One target wanting monochrome is not enough. Once no targets are left, the answer becomes
  // true.
  EXPECT_FALSE(source->allTargetsWantMonochromeData());
  a->calls.clear();
  source->removeAllTargets();
  // removeAllTargets performs the same four resets as removeTarget but sends no end.
  EXPECT_EQ(a->calls, (std::vector<std::string>{"texture 0@0", "size 0x0@0", "delegate 0@0", "rotation 0@0"}));
  EXPECT_TRUE(source->allTargetsWantMonochromeData());
}

TEST_F(PixOutputTest, IgnoredTargetIsAttachedButGetsNoFramesOrConserve) {
  auto filter = std::make_shared<PixFilter>();
  auto ignored = std::make_shared<RecordingTarget>();
  auto normal = std::make_shared<RecordingTarget>();
  ignored->ignoreUpdates = true;
  filter->addTarget(ignored);
  filter->addTarget(normal);
  // The ignored target is still added and still gets a delegate; only frames and conserve requests
  // skip it.
  EXPECT_EQ(filter->targetToIgnoreForUpdates(), ignored.get());
  EXPECT_NE(ignored->delegate, nullptr);
  filter->conserveMemoryForNextFrame();
  auto picture = PixPicture::create(vxtest::solidImage(2, 2, 0xff0000ff));
  picture->addTarget(filter);
  vxtest::processAndWait(*picture);
  EXPECT_EQ(ignored->frames, 0);
  EXPECT_EQ(normal->frames, 1);
  EXPECT_EQ(std::count(ignored->calls.begin(), ignored->calls.end(), "conserve"), 0);
  EXPECT_EQ(std::count(normal->calls.begin(), normal->calls.end(), "conserve"), 1);
}

TEST_F(PixOutputTest, OutputIsReleasedOnTheSecondNoticeOfAFrame) {
  auto source = std::make_shared<CountingSource>();
  auto a = std::make_shared<RecordingTarget>();
  auto b = std::make_shared<RecordingTarget>();
  source->addTarget(a);
  source->addTarget(b);
  // With two targets, two notices are needed before cleanup.
  source->startFrame();
  source->textureNoLongerNeededForTarget(a.get());
  EXPECT_EQ(source->cleanups, 0);
  source->textureNoLongerNeededForTarget(b.get());
  EXPECT_EQ(source->cleanups, 1);
  source->textureNoLongerNeededForTarget(b.get());  // count already 0: wraps, no cleanup
  EXPECT_EQ(source->cleanups, 1);
}

// A filter asked to conserve memory tells its source after its next frame,
// and a filter reporting to a filter frees that filter's framebuffer.
TEST_F(PixOutputTest, ConserveMemoryReleasesThroughTheChain) {
  auto picture = PixPicture::create(vxtest::solidImage(4, 4, 0x336699ff));
  auto first = std::make_shared<PixFilter>();
  auto second = std::make_shared<PixFilter>();
  picture->addTarget(first);
  first->addTarget(second);
  vxtest::processAndWait(*picture);
  // After one pass, the first filter holds a framebuffer.
  EXPECT_NE(first->filterFramebuffer(), 0u);
  // The request applies to the next frame. On that pass, second releases first's framebuffer and
  // texture after drawing, yet second's own output stays correct.
  first->conserveMemoryForNextFrame();
  vxtest::processAndWait(*picture);
  EXPECT_EQ(first->filterFramebuffer(), 0u);  // second released it after drawing
  EXPECT_EQ(first->outputTexture(), 0u);
  auto out = second->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  EXPECT_EQ(vxtest::pixelAt(*out, 1, 1), 0x336699ffu);
  vxtest::processAndWait(*picture);  // remade on demand
  EXPECT_NE(first->filterFramebuffer(), 0u);
}
