/*
 * Tests PixView, the target that turns a processed frame into an image to show. Each test builds a
 * picture source, attaches a view and runs processAndWait so that a frame is produced. It then
 * reads the result back from currentFrame(), from the present handler's frame or from the surface
 * handler's platform image. The view's frame size, pixel scale, fill mode and input rotation
 * decide the geometry, and the rotation and input size are set as a source would set them, at
 * texture index 0. Pixels are compared as packed 32-bit RGBA values, so an opaque blue background
 * reads 0x0000ffff.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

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
    // Quarter turns swap the frame to 2 x 3 so that, stretched, each output pixel maps onto
    // exactly one input texel.
    const int w = quarter ? 2 : 3, h = quarter ? 3 : 2;
    view->setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    view->setInputRotation(static_cast<PixRotationMode>(mode), 0);
    vxtest::processAndWait(*picture);
    auto frame = view->currentFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width(), w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The output pixel's centre in texture coordinates goes through the same rotation the
        // filter applies, which gives the point it samples in the source; for mode 0 at (0, 0)
        // that point is (1/6, 1/4).
        PixPoint in = PixFilter::rotatedPoint({(x + 0.5f) / w, (y + 0.5f) / h}, static_cast<PixRotationMode>(mode));
        // Scaling by 2 rows and 3 columns and truncating picks the texel the point lies in: (1/6,
        // 1/4) gives row 0, column 0, which is index 0 of the row-major table.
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
    // The turned input counts as 480 x 640, an aspect of 0.75 against the view's 0.667. Entries 6
    // and 7 are the x and y of the fourth vertex, with 1 at the view's edge. Fit scales by 320 /
    // 480 to 320 x 426.7, so y = 426.7 / 480 = 0.8889. Fill scales by 480 / 640 to 360 x 480, so x
    // = 360 / 320 = 1.125. Stretch gives 1 both ways.
    EXPECT_NEAR(view->imageVertices()[6], c.x, 1e-3);
    EXPECT_NEAR(view->imageVertices()[7], c.y, 1e-3);
  }
}

TEST_F(PixViewTest, SizesAndResizing) {
  // With scale factor 2, pixel sizes are the frame size doubled, and an empty frame has no pixels.
  auto view = std::make_shared<PixView>(PixSize{0, 0}, 2.0f);
  EXPECT_EQ(view->sizeInPixels(), (PixSize{0, 0}));
  view->setFrameSize({160, 120});
  EXPECT_EQ(view->sizeInPixels(), (PixSize{320, 240}));
  EXPECT_EQ(view->maximumOutputSize(), (PixSize{320, 240}));
  view->setFrameSize({0, 0});
  EXPECT_EQ(view->sizeInPixels(), (PixSize{320, 240}));  // keeps the old framebuffer
  view->setInputSize({100, 100}, 0);
  view->setInputRotation(PixRotationLeft, 0);
  // This size arrives after the left turn, so the 100 x 50 input is reported as 50 x 100.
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
  // The fit scale is 160 / 600, so the picture is about 106.7 pixels tall with a bar of about 26.7
  // pixels at each end: row 5 is bar and row 80 is picture.
  EXPECT_NE(vxtest::pixelAt(*frame, 80, 80), 0x0000ffffu);
  vxtest::TempDir dir;
  EXPECT_TRUE(imageFromPixImage(*frame)->savePNG(dir.file("view.png")).ok());
  auto reloaded = plat::Image::load(dir.file("view.png"));
  ASSERT_TRUE(reloaded.ok());
  EXPECT_EQ((*reloaded)->width(), 160);
}

// A view of its input's size without rotation presents straight from the
// input texture: the frame is the input, upright, and follows each new input;
// a scaled input goes back to the drawn path with its background.
TEST_F(PixViewTest, IdentityViewsPresentTheirInputAsItIs) {
  auto first = PixPicture::create(vxtest::makeImage(3, 2, kPixels3x2));
  auto second = PixPicture::create(vxtest::solidImage(3, 2, 0x336699ffu));
  // The view has the same size as the 3 x 2 input and no rotation set, so the identity path
  // applies.
  auto view = std::make_shared<PixView>(PixSize{3, 2});
  first->addTarget(view);
  vxtest::processAndWait(*first);
  ASSERT_TRUE(view->currentFrame());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(vxtest::pixelAt(*view->currentFrame(), x, y), kPixels3x2[static_cast<size_t>(y * 3 + x)]);
  first->removeAllTargets();
  second->addTarget(view);
  vxtest::processAndWait(*second);
  EXPECT_EQ(vxtest::pixelAt(*view->currentFrame(), 2, 1), 0x336699ffu);

  view->setBackgroundColor(0, 0, 1, 1);
  // A frame taller than the input takes the view off the identity path: the expectations put the 3
  // x 2 input in rows 1 and 2, with row 0 in background blue.
  view->setFrameSize({3, 4});
  vxtest::processAndWait(*second);
  auto letterboxed = view->currentFrame();
  ASSERT_EQ(letterboxed->height(), 4);
  EXPECT_EQ(vxtest::pixelAt(*letterboxed, 1, 0), 0x0000ffffu);
  EXPECT_EQ(vxtest::pixelAt(*letterboxed, 1, 2), 0x336699ffu);
}

namespace {

// What the view presents for the UI, against the straight RGBA frame it
// presents otherwise: the same picture premultiplied, bytes B, G, R, A.
struct SurfaceCase {
  const char* name;
  std::shared_ptr<PixPicture> picture;
  PixSize frame;
  PixViewFillMode mode;
  PixRotationMode rotation;
};

// Both helpers build their own view with the same settings, so a case's frame and its surface come
// from two separate runs of the same picture. Removing the targets afterwards leaves the shared
// picture free for the next view.
std::shared_ptr<PixImage> presentedFrame(const SurfaceCase& c) {
  auto view = std::make_shared<PixView>(c.frame);
  view->setBackgroundColor(0.2f, 0.4f, 0.8f, 1.0f);
  view->setFillMode(c.mode);
  view->setInputRotation(c.rotation, 0);
  c.picture->addTarget(view);
  vxtest::processAndWait(*c.picture);
  c.picture->removeAllTargets();
  return view->currentFrame();
}

std::shared_ptr<plat::Image> presentedSurface(const SurfaceCase& c) {
  auto view = std::make_shared<PixView>(c.frame);
  view->setBackgroundColor(0.2f, 0.4f, 0.8f, 1.0f);
  view->setFillMode(c.mode);
  view->setInputRotation(c.rotation, 0);
  std::shared_ptr<plat::Image> surface;
  // The handler overwrites the captured pointer on each call, so the last surface delivered is
  // returned; it stays null if none arrived.
  view->setSurfaceHandler([&](const std::shared_ptr<plat::Image>& s) { surface = s; });
  c.picture->addTarget(view);
  vxtest::processAndWait(*c.picture);
  c.picture->removeAllTargets();
  return surface;
}

}  // namespace

TEST_F(PixViewTest, SurfacesHoldTheFramePremultipliedInCairosOrder) {
  auto coffee = PixPicture::createWithContentsOfFile(vxtest::testDataPath("coffee.png"));
  ASSERT_TRUE(coffee);
  auto pattern = PixPicture::create(vxtest::makeImage(3, 2, kPixels3x2));
  // Straight alpha in: a half-covered red and an almost clear green.
  auto seeThrough = PixPicture::create(vxtest::makeImage(2, 1, {0xff000080u, 0x00ff0010u}));
  std::vector<SurfaceCase> cases = {
      {"photo fitted with bars", coffee, {160, 160}, PixViewFillMode::PreserveAspectRatio, PixRotationNone},
      {"photo filled, turned", coffee, {90, 120}, PixViewFillMode::PreserveAspectRatioAndFill, PixRotationRight},
      {"one to one", pattern, {3, 2}, PixViewFillMode::Stretch, PixRotationNone},
      {"see-through", seeThrough, {2, 1}, PixViewFillMode::Stretch, PixRotationNone},
  };
  // Modes 1 to 7 add the pattern under every other rotation, with the frame swapped for quarter
  // turns so the mapping stays one to one.
  for (int mode = 1; mode < 8; ++mode) {
    const bool quarter = isQuarterTurn(static_cast<PixRotationMode>(mode));
    cases.push_back({"pattern turned", pattern, quarter ? PixSize{2, 3} : PixSize{3, 2}, PixViewFillMode::Stretch,
                     static_cast<PixRotationMode>(mode)});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", rotation " + std::to_string(c.rotation));
    auto frame = presentedFrame(c);
    auto surface = presentedSurface(c);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->width(), frame->width());
    ASSERT_EQ(surface->height(), frame->height());
    int apart = 0;
    for (int y = 0; y < frame->height(); ++y)
      for (int x = 0; x < frame->width(); ++x) {
        uint8_t rgba[4];
        frame->rgbaAt(x, y, rgba);
        // Rows are stride bytes apart, which may be more than width times 4, so each pixel is
        // located by stride rather than by width.
        const uint8_t* bgra = surface->data() + y * surface->stride() + x * 4;
        const int a = rgba[3];
        // The expected surface has the channels reversed and each colour scaled by alpha,
        // truncating. For example, the half-covered red with alpha 128 expects 255 * 128 / 255 =
        // 128 in byte 2 and zero in bytes 0 and 1.
        const int want[4] = {rgba[2] * a / 255, rgba[1] * a / 255, rgba[0] * a / 255, a};
        for (int i = 0; i < 4; ++i)
          if (std::abs(bgra[i] - want[i]) > 2) ++apart;
      }
    // Channels more than 2 away are counted, so small rounding differences pass and any larger one
    // fails the case.
    EXPECT_EQ(apart, 0);
  }
}

// A surface is written again only once nobody holds it: a frame kept by the
// UI keeps its pixels while later frames go to other surfaces, and a steady
// stream of frames comes back to the same few surfaces.
TEST_F(PixViewTest, SurfacesAreReusedOnlyOnceLetGo) {
  auto red = PixPicture::create(vxtest::solidImage(4, 4, 0xff0000ffu));
  auto blue = PixPicture::create(vxtest::solidImage(4, 4, 0x0000ffffu));
  auto view = std::make_shared<PixView>(PixSize{4, 4});
  std::shared_ptr<plat::Image> last;
  view->setSurfaceHandler([&](const std::shared_ptr<plat::Image>& s) { last = s; });
  red->addTarget(view);
  vxtest::processAndWait(*red);
  std::shared_ptr<plat::Image> kept = last;
  ASSERT_TRUE(kept);
  red->removeAllTargets();
  blue->addTarget(view);
  std::set<const plat::Image*> seen;
  for (int i = 0; i < 10; ++i) {
    vxtest::processAndWait(*blue);
    ASSERT_NE(last, kept);
    seen.insert(last.get());
  }
  // Ten frames use at most three distinct surfaces, so the surfaces that are let go get written
  // again.
  EXPECT_LE(seen.size(), 3u);
  // The held surface still shows red after ten blue frames, so none of those frames was written
  // into it.
  EXPECT_EQ(kept->pixelAt(1, 1), (plat::RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(last->pixelAt(1, 1), (plat::RGBA8{0, 0, 255, 255}));
  EXPECT_EQ(vxtest::pixelAt(*view->currentFrame(), 1, 1), 0x0000ffffu);
}
