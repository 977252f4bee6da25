/*
 * Checks VXiOS7FilterView against a real GL context. A still picture or a still camera feeds the
 * view's filter group on the context queue, and finished frames reach the view's layer only after
 * the test's main loop runs. The tests walk every filter type to see which filter ends the chain.
 * They count renders while bitmap moves are throttled to one per interval. They also change pose
 * layers from the main thread while another thread keeps pushing camera frames. Each test calls
 * resetFilterResource at its end, so the filter chain is dropped before the fixture goes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "camera/filters/VXFilterLookup.h"
#include "camera/filters/VXFilterSceneGroup.h"
#include "camera/VXiOS7FilterView.h"
#include "pix/PixContext.h"
#include "pix/PixFilterGroup.h"
#include "pix/PixPicture.h"
#include "pix/PixSepiaFilter.h"
#include "pix/PixStillCamera.h"
#include "pix/PixView.h"
#include "platform/gfx/Image.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/SampleBuffer.h"
#include "platform/ui/Layer.h"
#include "pose/VXPoseParserLayer.h"
#include "support/GlTestHarness.h"
#include "support/TestEnvironment.h"

namespace {

using camera::VXiOS7FilterView;

// Builds a pose layer with a 4 x 4 opaque red texture placed at box, so a rendered frame shows
// pure red wherever a layer sits.
std::shared_ptr<pose::VXPoseParserLayer> redLayer(plat::Rect box) {
  auto texture = plat::Image::create(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) texture->setPixel(x, y, {255, 0, 0, 255});
  auto layer = std::make_shared<pose::VXPoseParserLayer>();
  layer->setTexture(texture);
  layer->setBbox(box);
  return layer;
}

class VXiOS7FilterViewTest : public vxtest::GlTest {
 protected:
  std::shared_ptr<VXiOS7FilterView> makeView() {
    auto view = std::make_shared<VXiOS7FilterView>(plat::Rect{0, 0, 16, 16}, &env.loop(), 1.0f);
    return view;
  }
  // Waits for the context queue, then runs the presents it posted.
  void present() {
    // An empty synchronous block returns only after everything queued before it on the context
    // queue has run, so the presents it posted are already on the main loop when the loop is
    // drained; runOnce is repeated until it reports nothing left.
    pix::dispatchSyncOnContextQueue([] {});
    while (env.loop().runOnce()) {
    }
  }
  vxtest::TestEnvironment env;
};

TEST_F(VXiOS7FilterViewTest, PresentedFramesBecomeTheLayerContentsOnTheMainLoop) {
  auto view = makeView();
  auto still = pix::PixPicture::create(vxtest::solidImage(16, 16, 0x2080C0FF));
  view->setStillImageSource(still);
  view->switchFilter();
  still->processImage();
  pix::dispatchSyncOnContextQueue([] {});
  // Presenting is deferred: even with the context queue drained, the layer stays empty until the
  // main loop turns.
  EXPECT_FALSE(view->layer().contents()) << "not before the main loop runs";
  // The frame crosses the context queue and then the main loop; on a busy
  // machine it may take more than one turn of each (bounded in real time).
  for (int turn = 0; turn < 500 && !view->layer().contents(); ++turn) {
    present();
    // Sleeping only while the layer is still empty bounds the wait at about 500 x 10 ms = 5 s.
    if (!view->layer().contents()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto contents = view->layer().contents();
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->width(), 16);
  // The default filter leaves the solid colour unchanged, so the centre pixel holds the source's
  // own channels.
  EXPECT_EQ(contents->pixelAt(8, 8), (plat::RGBA8{0x20, 0x80, 0xC0, 0xFF}));
  view->resetFilterResource();
}

TEST_F(VXiOS7FilterViewTest, EveryFilterTypeBuildsAChainWithItsPicture) {
  auto view = makeView();
  auto still = pix::PixPicture::create(vxtest::solidImage(8, 8, 0x806040FF));
  view->setStillImageSource(still);
  // One entry per filter type 0 to 15, saying whether it loads a second picture; type 16 lies past
  // the table, so the check below guards the index and expects no picture for it.
  const bool hasImage[16] = {false, true, true, false, true, true, true, false,
                             true,  true, true, true,  true, false, true, true};
  // Runs 17 types, 0 to 16, one past the table above.
  for (int type = 0; type < 17; ++type) {
    view->setFilterType(type);
    view->switchFilter();
    ASSERT_TRUE(view->getFilterGroup()) << type;
    // A lookup look ends the scene's pass; other colour filters follow it.
    if (std::dynamic_pointer_cast<camera::VXFilterLookup>(view->colorFilter())) {
      EXPECT_EQ(view->getFilterGroup()->terminalFilter(), view->sceneFilter()) << type;
      EXPECT_EQ(view->sceneFilter()->look(), view->colorFilter()) << type;
    } else {
      EXPECT_EQ(view->getFilterGroup()->terminalFilter(), view->colorFilter()) << type;
    }
    EXPECT_EQ(view->sourcePicture1() != nullptr, type < 16 && hasImage[type]) << type;
    still->processImage();
    present();
    EXPECT_TRUE(view->getProcessedImage()) << type;
  }
  // Type 7 is checked once more after the sweep to show that its colour filter is a sepia filter.
  view->setFilterType(7);
  view->switchFilter();
  EXPECT_TRUE(std::dynamic_pointer_cast<pix::PixSepiaFilter>(view->colorFilter()));
  view->resetFilterResource();
  EXPECT_FALSE(view->getFilterGroup());
}

TEST_F(VXiOS7FilterViewTest, MovesAreStoredCheckedAndRenderTheStillPictureOncePerInterval) {
  auto view = makeView();
  auto still = pix::PixPicture::create(vxtest::solidImage(8, 8, 0x806040FF));
  view->setStillImageSource(still);
  view->switchFilter();
  std::atomic<int> frames{0};
  // Counts each finished frame of the group; atomic since the block may run on the context queue
  // while the test reads the count on the main thread.
  view->getFilterGroup()->setFrameProcessingCompletionBlock([&](pix::PixOutput*, const plat::MediaTime&) { ++frames; });

  // Without layers moves are stored but not sent.
  view->bitmapMoveAndScale({0.3f, 0.4f}, -2.0f, 1.5f, 0.2f);
  EXPECT_FLOAT_EQ(view->bitmapScaleWidth(), 2.0f) << "negative scales are stored as their size";
  EXPECT_EQ(view->sceneFilter()->bitmapCenter(), (pix::PixPoint{0.5f, 0.5f}));
  // Moving past the 0.05 s interval lets anything already scheduled run, and the counter is zeroed
  // so only later renders count.
  env.loop().advance(0.06);
  pix::dispatchSyncOnContextQueue([] {});
  frames = 0;

  camera::VXiOS7FilterView::Layers layers = {redLayer({0.25, 0.25, 0.5, 0.5})};
  // Setting layers renders on its own, so the counter is zeroed again once the queue has drained.
  view->setBitmapLayers(&layers, 1.0f, 1.0f);
  pix::dispatchSyncOnContextQueue([] {});
  frames = 0;
  // Five moves 0.009 s apart take 0.045 s, still inside the interval, and the last one puts the
  // centre at 0.5 + 0.04 = 0.54.
  for (int i = 0; i < 5; ++i) {
    view->bitmapMoveAndScale({0.5f + 0.01f * i, 0.5f}, 1.0f, 1.0f, 0.0f);
    env.loop().advance(0.009);
  }
  pix::dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(frames.load(), 0) << "nothing before the interval";
  // Now 0.055 s after the first move, past the interval, so exactly one render runs.
  env.loop().advance(0.01);
  pix::dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(frames.load(), 1) << "one render 0.05 s after the first move";
  // That render uses the latest move, not the first.
  EXPECT_EQ(view->sceneFilter()->bitmapCenter(), (pix::PixPoint{0.54f, 0.5f}));

  // The same values again: nothing at all.
  view->bitmapMoveAndScale({0.54f, 0.5f}, 1.0f, 1.0f, 0.0f);
  // Equal values leave nothing scheduled.
  EXPECT_FALSE(view->refreshPending());
  env.loop().advance(0.1);
  pix::dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(frames.load(), 1);
  view->getFilterGroup()->setFrameProcessingCompletionBlock(nullptr);
  view->resetFilterResource();
}

TEST_F(VXiOS7FilterViewTest, PoseChangesUnderARunningCameraKeepThePicture) {
  auto camera = pix::PixStillCamera::create();
  ASSERT_TRUE(camera);
  auto view = makeView();
  view->setStillCamera(camera, camera::VXCameraMode::Back);
  view->switchFilter();
  auto buffer = plat::PixelBuffer::createBGRA(16, 16);
  for (int i = 0; i < 16 * 16; ++i) {
    uint8_t* p = buffer->baseAddress() + i * 4;
    // Bytes are B, G, R, A, so the picture is blue 200, green 100, red 50; read back red first,
    // this is 0x32, 0x64, 0xC8, 0xFF, the value checked below.
    p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 255;
  }
  auto sample = std::make_shared<plat::SampleBuffer>();
  sample->imageBuffer = buffer;
  sample->presentationTime = plat::MediaTime::make(1, 30);

  // Frames keep coming on the context queue while the main thread changes
  // the pose over and over.
  std::atomic<bool> running{true};
  // Feeds the same frame in a loop until running clears, so the layer changes land between frames.
  std::thread feeder([&] {
    while (running.load()) pix::dispatchSyncOnContextQueue([&] { camera->processVideoSampleBuffer(sample); });
  });
  camera::VXiOS7FilterView::Layers one = {redLayer({0.0, 0.0, 0.25, 0.25})};
  camera::VXiOS7FilterView::Layers two = {redLayer({0.0, 0.0, 0.25, 0.25}), redLayer({0.75, 0.75, 0.25, 0.25})};
  // Cycles through one layer, two layers, then none (i % 3 gives 0, 1, 2), before ending on one
  // layer below.
  for (int i = 0; i < 20; ++i) view->setBitmapLayers(i % 3 == 2 ? nullptr : (i % 3 ? &two : &one), 1.0f, 1.0f);
  view->setBitmapLayers(&one, 1.0f, 1.0f);
  running = false;
  feeder.join();
  // One last frame after the feeder stops, so currentFrame reflects the final single layer.
  pix::dispatchSyncOnContextQueue([&] { camera->processVideoSampleBuffer(sample); });
  auto frame = view->pixView()->currentFrame();
  ASSERT_TRUE(frame);
  const int w = frame->width(), h = frame->height();
  EXPECT_EQ(vxtest::pixelAt(*frame, w / 2, h / 2), 0x3264C8FFu) << "the camera picture, not black";
  // (1, 1) lies in the layer's box, the top left quarter, so it is red.
  EXPECT_EQ(vxtest::pixelAt(*frame, 1, 1), 0xFF0000FFu) << "with the pose layer on it";
  // The camera is detached before the filter chain is dropped.
  view->setStillCamera(nullptr, camera::VXCameraMode::Back);
  view->resetFilterResource();
}

}  // namespace
