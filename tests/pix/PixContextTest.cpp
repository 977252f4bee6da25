/*
 * Checks the shared image processing context and its shader programs. Work dispatched to the
 * context queue runs inline when already on that queue, and the GL context is current only on the
 * queue's thread. Programs are cached by their exact vertex and fragment source text, and
 * re-activating the active program issues no GL use call. GLProgram attribute indices, repeated
 * links and failing compiles with their log lines are checked, as is how PixContext::sizeThatFits
 * scales sizes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/gl/EglContext.h"
#include "support/GlTestHarness.h"

using namespace pix;

class PixContextTest : public vxtest::GlTest {};

TEST_F(PixContextTest, NestedDispatchRunsInlineOnTheContextQueue) {
  std::vector<int> order;
  dispatchSyncOnContextQueue([&] {
    EXPECT_TRUE(PixContext::sharedContextQueue().isCurrent());
    order.push_back(1);
    // Both nested dispatches run at once when already on the queue, so even the async block runs
    // before 4 is pushed.
    dispatchSyncOnContextQueue([&] { order.push_back(2); });
    dispatchAsyncOnContextQueue([&] { order.push_back(3); });
    order.push_back(4);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  // Back on the test thread, the queue is not current.
  EXPECT_FALSE(PixContext::sharedContextQueue().isCurrent());
}

TEST_F(PixContextTest, ContextIsCurrentOnlyOnTheQueueThread) {
  std::thread::id queueThread;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    EXPECT_TRUE(PixContext::sharedImageProcessingContext().context().isCurrent());
    queueThread = std::this_thread::get_id();
  });
  EXPECT_NE(queueThread, std::this_thread::get_id());
  EXPECT_NE(PixContext::contextKey(), nullptr);
  EXPECT_GT(PixContext::maximumTextureSizeForThisDevice(), 0);
  // The device must offer more than five texture units.
  EXPECT_GT(PixContext::maximumTextureUnitsForThisDevice(), 5);
}

TEST_F(PixContextTest, ProgramCacheSharesEqualSourcesOnly) {
  dispatchSyncOnContextQueue([] {
    PixContext::useImageProcessingContext();
    auto& context = PixContext::sharedImageProcessingContext();
    std::string v = kPixVertexShaderString, f = kPixPassthroughFragmentShaderString;
    auto a = context.programForVertexShaderString(v, f);
    auto b = context.programForVertexShaderString(v, f);
    EXPECT_EQ(a, b);
    // The cache compares source text exactly: one trailing space in either shader produces a
    // separate program.
    auto c = context.programForVertexShaderString(v + " ", f);
    auto d = context.programForVertexShaderString(v, f + " ");
    EXPECT_NE(a, c);
    EXPECT_NE(a, d);
    EXPECT_NE(c, d);
  });
}

TEST_F(PixContextTest, ReactivatingTheCurrentProgramIssuesNoUseCall) {
  auto filter = std::make_shared<PixFilter>();
  dispatchSyncOnContextQueue([&] {
    PixContext::setActiveShaderProgram(filter->filterProgram());
    size_t before = GLProgram::useCallCount();
    // The program is already active, so no use call is counted.
    PixContext::setActiveShaderProgram(filter->filterProgram());
    EXPECT_EQ(GLProgram::useCallCount(), before);
    // Clearing the active program means the next activation issues a fresh use call.
    PixContext::setActiveShaderProgram(nullptr);
    PixContext::setActiveShaderProgram(filter->filterProgram());
    EXPECT_EQ(GLProgram::useCallCount(), before + 1);
  });
}

TEST_F(PixContextTest, ProgramLinksOnceAndReportsItsState) {
  dispatchSyncOnContextQueue([] {
    PixContext::useImageProcessingContext();
    GLProgram program{std::string(kPixVertexShaderString), std::string(kPixPassthroughFragmentShaderString)};
    EXPECT_FALSE(program.initialized());
    program.addAttribute("position");
    program.addAttribute("inputTextureCoordinate");
    // Re-adding "position" keeps the first index; attributes are numbered in order of first
    // addition, so "inputTextureCoordinate" stays at 1.
    program.addAttribute("position");
    EXPECT_EQ(program.attributeIndex("inputTextureCoordinate"), 1u);
    EXPECT_EQ(program.attributeIndex("missing"), GLProgram::kNotFound);
    EXPECT_TRUE(program.link());
    EXPECT_TRUE(program.initialized());
    // Linking an already linked program still reports success.
    EXPECT_TRUE(program.link());
    EXPECT_GE(program.uniformIndex("inputImageTexture"), 0);
    EXPECT_EQ(program.uniformIndex("nothing"), -1);
  });
}

TEST_F(PixContextTest, BrokenShaderLogsAndFailsToLink) {
  // Collects log output written while this object is alive, including from the queue thread, for
  // the checks after the block.
  plat::LogCapture logged;
  dispatchSyncOnContextQueue([] {
    PixContext::useImageProcessingContext();
    GLProgram program(std::string(kPixVertexShaderString), std::string("void main() { this is not glsl }"));
    EXPECT_FALSE(program.link());
    EXPECT_FALSE(program.initialized());
    // A missing vertex source makes link fail with "Failed to load vertex shader", as checked in
    // the log below.
    GLProgram missing(std::nullopt, std::string(kPixPassthroughFragmentShaderString));
    EXPECT_FALSE(missing.link());
  });
  EXPECT_TRUE(logged.contains("Shader compile log:"));
  EXPECT_TRUE(logged.contains("Failed to compile fragment shader"));
  EXPECT_TRUE(logged.contains("Failed to load vertex shader"));
}

// sizeThatFits keeps the aspect ratio and scales down only when a side exceeds the limit, so the
// longer side becomes 2048. For 1000x3000 the factor is 2048/3000, giving 682.67x2048. For
// 4000x3000 it gives 2048x1536. 2048x100 is already within the limit and unchanged.
TEST(PixContextSizeTest, SizeThatFitsTable) {
  struct Case {
    PixSize in, out;
  } cases[] = {
      {{1000, 3000}, {682.6667f, 2048}},
      {{2048, 100}, {2048, 100}},
      {{3000, 3000}, {2048, 2048}},
      {{500, 400}, {500, 400}},
      {{4000, 3000}, {2048, 1536}},
      {{3264, 2448}, {2048, 1536}},
  };
  for (const auto& c : cases) {
    PixSize got = PixContext::sizeThatFits(c.in, 2048);
    EXPECT_NEAR(got.width, c.out.width, 0.01) << c.in.width << "x" << c.in.height;
    EXPECT_NEAR(got.height, c.out.height, 0.01) << c.in.width << "x" << c.in.height;
  }
}
