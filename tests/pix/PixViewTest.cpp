#include <gtest/gtest.h>

#include "pix/PixImageConversion.h"
#include "pix/PixPicture.h"
#include "pix/PixView.h"
#include "platform/gfx/Image.h"
#include "support/GlTestHarness.h"
#include "support/TestEnvironment.h"

using namespace pix;

using vxtest::kPixels3x2;

class PixViewTest : public vxtest::GlTest {};

// Each mode samples the input point of the rotation table; mode 6 is the
// horizontally flipped variant of mode 2, not a copy of it.
TEST_F(PixViewTest, RotationModesThroughTheView) {
  auto picture = PixPicture::create(vxtest::makeImage(3, 2, kPixels3x2));
  auto view = std::make_shared<PixView>(PixSize{3, 2});
  view->setFillMode(PixViewFillMode::Stretch);
  picture->addTarget(view);
  for (int mode = 0; mode < 8; ++mode) {
    const bool quarter = isQuarterTurn(static_cast<PixRotationMode>(mode));
    const int w = quarter ? 2 : 3, h = quarter ? 3 : 2;
    view->setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    view->setInputRotation(static_cast<PixRotationMode>(mode), 0);
    vxtest::processAndWait(*picture);
    auto frame = view->currentFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width(), w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        PixPoint in = PixFilter::rotatedPoint({(x + 0.5f) / w, (y + 0.5f) / h}, static_cast<PixRotationMode>(mode));
        uint32_t want = kPixels3x2[static_cast<size_t>(static_cast<int>(in.y * 2) * 3 + static_cast<int>(in.x * 3))];
        EXPECT_EQ(vxtest::pixelAt(*frame, x, y), want) << "mode " << mode << " at " << x << "," << y;
      }
  }
}

TEST_F(PixViewTest, FillModeGeometry) {
  struct Case {
    PixViewFillMode mode;
    float x, y;
  } cases[] = {
      {PixViewFillMode::PreserveAspectRatio, 1.0f, 0.8889f},
      {PixViewFillMode::PreserveAspectRatioAndFill, 1.125f, 1.0f},
      {PixViewFillMode::Stretch, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    auto view = std::make_shared<PixView>(PixSize{320, 480});
    view->setInputRotation(PixRotationRight, 0);
    view->setInputSize({640, 480}, 0);
    view->setFillMode(c.mode);
    EXPECT_EQ(view->inputImageSize(), (PixSize{480, 640}));
    EXPECT_NEAR(view->imageVertices()[6], c.x, 1e-3);
    EXPECT_NEAR(view->imageVertices()[7], c.y, 1e-3);
  }
}

TEST_F(PixViewTest, SizesAndResizing) {
  auto view = std::make_shared<PixView>(PixSize{0, 0}, 2.0f);
  EXPECT_EQ(view->sizeInPixels(), (PixSize{0, 0}));
  view->setFrameSize({160, 120});
  EXPECT_EQ(view->sizeInPixels(), (PixSize{320, 240}));
  EXPECT_EQ(view->maximumOutputSize(), (PixSize{320, 240}));
  view->setFrameSize({0, 0});
  EXPECT_EQ(view->sizeInPixels(), (PixSize{320, 240}));  // keeps the old framebuffer
  view->setInputSize({100, 100}, 0);
  view->setInputRotation(PixRotationLeft, 0);
  view->setInputSize({100, 50}, 0);
  EXPECT_EQ(view->inputImageSize(), (PixSize{50, 100}));
}

// The presented frame is what the compositor draws; it can be saved as PNG.
TEST_F(PixViewTest, PresentedFrameReachesTheHandlerAndSavesAsPng) {
  auto picture = PixPicture::createWithContentsOfFile(vxtest::testDataPath("coffee.png"));
  ASSERT_TRUE(picture);
  auto view = std::make_shared<PixView>(PixSize{160, 160}, 1.0f);
  view->setBackgroundColor(0, 0, 1, 1);
  int presented = 0;
  view->setPresentHandler([&](const PixImage& frame) {
    ++presented;
    EXPECT_EQ(frame.width(), 160);
  });
  picture->addTarget(view);
  vxtest::processAndWait(*picture);
  EXPECT_EQ(presented, 1);
  auto frame = view->currentFrame();
  // Fit: 600 x 400 in 160 x 160 leaves bars at top and bottom.
  EXPECT_EQ(vxtest::pixelAt(*frame, 80, 5), 0x0000ffffu);
  EXPECT_NE(vxtest::pixelAt(*frame, 80, 80), 0x0000ffffu);
  vxtest::TempDir dir;
  auto error = imageFromPixImage(*frame)->savePNG(dir.file("view.png"));
  EXPECT_FALSE(error.has_value());
  auto reloaded = plat::Image::load(dir.file("view.png"));
  ASSERT_TRUE(reloaded.ok());
  EXPECT_EQ((*reloaded)->width(), 160);
}
