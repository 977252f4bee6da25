/*
 * Renders a view or a layer into a pixel image at its contents scale and sends it to targets,
 * timed by an injected clock. Each update draws the element once and stamps the frame with the
 * time elapsed on the clock, in units of 1/600 s. Any target set to be ignored for updates is
 * skipped.
 */
#include <gtest/gtest.h>

#include "RecordingTarget.h"
#include "pix/PixRawDataOutput.h"
#include "pix/PixUIElement.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "support/GlTestHarness.h"

namespace {

class PixUIElementTest : public vxtest::GlTest {
 protected:
  // A virtual clock, advanced by hand, makes frame times exact.
  std::shared_ptr<plat::VirtualClock> clock = std::make_shared<plat::VirtualClock>();

  // A 100 x 50 point view at scale 2: red, with a blue square in its top
  // left corner, so a flip or a turn shows.
  std::shared_ptr<plat::View> makeView() {
    auto view = std::make_shared<plat::View>(plat::Rect{{0, 0}, {100, 50}});
    view->setBackgroundColor(plat::Color(1, 0, 0));
    auto corner = std::make_shared<plat::View>(plat::Rect{{0, 0}, {25, 25}});
    corner->setBackgroundColor(plat::Color(0, 0, 1));
    view->addSubview(corner);
    return view;
  }
};

TEST_F(PixUIElementTest, RendersAViewUprightAtPixelScale) {
  auto element = std::make_shared<pix::PixUIElement>(makeView(), clock);
  // The 100x50 point view comes out as 200x100 pixels.
  EXPECT_EQ(element->layerSizeInPixels(), (pix::PixSize{200, 100}));
  auto output = std::make_shared<pix::PixRawDataOutput>(pix::PixSize{200, 100}, false);
  element->addTarget(output);
  element->update();

  // Points are measured from the bottom row: (10, 90) lies in the top left.
  const pix::PixColorBytes topLeft = output->colorAtLocation({10, 90});
  EXPECT_EQ(topLeft.blue, 255);
  EXPECT_EQ(topLeft.red, 0);
  const pix::PixColorBytes bottomLeft = output->colorAtLocation({10, 10});
  EXPECT_EQ(bottomLeft.red, 255);
  EXPECT_EQ(bottomLeft.blue, 0);
  // x = 190 lies past the blue corner's 50-pixel width, so the top right shows the opaque red
  // background.
  const pix::PixColorBytes right = output->colorAtLocation({190, 90});
  EXPECT_EQ(right.red, 255);
  EXPECT_EQ(right.alpha, 255);
  element->removeAllTargets();
}

TEST_F(PixUIElementTest, FramesCarrySizeAndARunningTimeStamp) {
  auto element = std::make_shared<pix::PixUIElement>(makeView(), clock);
  // Before any update, the time is zero on a 600 timescale.
  EXPECT_EQ(element->time(), plat::MediaTime::make(0, 600));

  auto target = std::make_shared<vxtest::RecordingTarget>();
  auto ignored = std::make_shared<vxtest::RecordingTarget>();
  element->addTarget(target);
  element->addTarget(ignored);
  element->setTargetToIgnoreForUpdates(ignored.get());
  clock->advance(0.5);
  element->update();
  EXPECT_EQ(target->frames, 1);
  EXPECT_EQ(target->size, (pix::PixSize{200, 100}));
  // 0.5 s on the clock is 300/600.
  EXPECT_EQ(target->lastTime, plat::MediaTime::make(300, 600));
  EXPECT_EQ(ignored->frames, 0);

  clock->advance(0.25);
  element->update();
  // Time keeps running: 0.5 + 0.25 = 0.75 s gives 450/600.
  EXPECT_EQ(target->lastTime, plat::MediaTime::make(450, 600));
  element->removeAllTargets();
}

TEST_F(PixUIElementTest, ALayerAtItsOwnScale) {
  auto layer = std::make_shared<plat::Layer>();
  layer->setBounds(plat::Rect{{0, 0}, {10, 5}});
  layer->setContentsScale(3);
  auto element = std::make_shared<pix::PixUIElement>(layer, clock);
  // An element built from a layer has no view.
  EXPECT_EQ(element->view(), nullptr);
  auto target = std::make_shared<vxtest::RecordingTarget>();
  element->addTarget(target);
  element->update();
  // 10x5 points at contents scale 3 give 30x15 pixels.
  EXPECT_EQ(target->size, (pix::PixSize{30, 15}));
  element->removeAllTargets();
}

}  // namespace
