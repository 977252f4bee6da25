/*
 * Drives VXiOS7PoseFilterView through its focus, orientation, gesture, reload and export paths.
 * The fixture writes a 640 x 960 pose package into the caches store folder and points a card at it
 * by a relative name. The camera fixture also swaps in fake back and front capture devices and a
 * fresh current device before building the overlay, and puts the old ones back on tear down.
 * Timing is checked by advancing the test loop's clock, so each delay asserted below is a sum of
 * the overlay's own settle, fade and reset delays. Touches arrive either through a window, as a
 * finger's would, or by calling the overlay's touch methods directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camera/VXFaceFollower.h"
#include "camera/VXPoseGestureMath.h"
#include "camera/VXiOS7PoseFilterView.h"
#include "pix/PixStillCamera.h"
#include "platform/gfx/Image.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "platform/media/face/ScriptedFaceDetector.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "pose/PosePassword.h"
#include "pose/packs/VXCardObject.h"
#include "pose/svg/views/SVGView.h"
#include "posegen/PoseBuilder.h"
#include "support/GlTestHarness.h"
#include "support/TestEnvironment.h"

namespace {

using camera::VXiOS7PoseFilterView;

class VXiOS7PoseFilterViewTest : public vxtest::GlTest {
 protected:
  void SetUp() override {
    // A 640 x 960 pose with an outline, one bitmap layer and a face guide,
    // downloaded into the store folder.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='640' height='960' viewBox='0 0 640 960'>"
        "<rect x='10' y='10' width='620' height='940' fill='none' stroke='#ffffff' stroke-width='8'/></svg>";
    posegen::LayerOptions box;
    // The bitmap layer's box covers the top left quarter of the 640 x 960 document.
    box.bbox = "0 0 320 480";
    const std::string store = plat::Paths::shared().caches() + "/store";
    ASSERT_TRUE(plat::makeDirectories(store));
    // Every test loads this package, so a failed write stops set up here.
    ASSERT_TRUE(posegen::PoseBuilder("2.0", 640, 960)
                    .svgLayer("outline.svg", svg)
                    .bitmapRGBA("layer.png", posegen::solidPNG(8, 8, {255, 0, 0, 255}), box)
                    .face("256 288", "384 288", "320 480", "eye")
                    .write(store + "/one.pgp", pose::posePassword()));
    card = std::make_shared<pose::VXCardObject>();
    // The name is relative to the store folder; CardPathsStayInTheirFolders shows that names
    // climbing out of it are not found.
    card->setPgpPath("one.pgp");
  }
  std::shared_ptr<VXiOS7PoseFilterView> makeOverlay() {
    // A 320 x 568 overlay with a scripted face detector, so no real faces are needed.
    return std::make_shared<VXiOS7PoseFilterView>(plat::Rect{0, 0, 320, 568},
                                                  std::make_shared<plat::ScriptedFaceDetector>(), &env.loop(), 1.0f);
  }
  vxtest::TestEnvironment env;
  std::shared_ptr<pose::VXCardObject> card;
};

// An overlay with a live camera on fresh devices: a back camera that can
// focus, a front one with a fixed focus, and a device held in portrait.
class VXiOS7PoseFilterViewCameraTest : public VXiOS7PoseFilterViewTest {
 protected:
  void SetUp() override {
    // The base set up runs first, so the package exists before initPose reads it.
    VXiOS7PoseFilterViewTest::SetUp();
    previousDevices = plat::CaptureDevice::devices();
    // The devices and the current device are replaced before the overlay is built, so it sees only
    // the fakes.
    plat::CaptureDevice::setDevices({back, front});
    previousDevice = plat::Device::setCurrent(device);
    overlay = makeOverlay();
    overlay->initPose({card}, 0);
  }
  void TearDown() override {
    // The overlay goes first, and a zero-length advance runs whatever it left on the loop before
    // the global devices are restored.
    overlay.reset();
    env.loop().advance(0);
    plat::Device::setCurrent(previousDevice);
    plat::CaptureDevice::setDevices(previousDevices);
  }
  std::shared_ptr<pix::PixStillCamera> attachCamera(plat::CaptureDevicePosition position, camera::VXCameraMode mode) {
    // Returns null on failure without attaching; EXPECT rather than ASSERT, since a fatal check
    // cannot be used in a function that returns a value.
    auto camera = pix::PixStillCamera::create(plat::kCaptureSessionPresetPhoto, position);
    EXPECT_TRUE(camera);
    if (camera) overlay->setStillCamera(camera, mode);
    return camera;
  }

  std::shared_ptr<plat::CaptureDevice> back =
      plat::CaptureDevice::makeCamera("test-back", plat::CaptureDevicePosition::Back, nullptr);
  std::shared_ptr<plat::CaptureDevice> front =
      plat::CaptureDevice::makeCamera("test-front", plat::CaptureDevicePosition::Front, nullptr);
  std::shared_ptr<plat::Device> device = std::make_shared<plat::Device>();
  std::shared_ptr<VXiOS7PoseFilterView> overlay;

 private:
  std::vector<std::shared_ptr<plat::CaptureDevice>> previousDevices;
  std::shared_ptr<plat::Device> previousDevice;
};

TEST_F(VXiOS7PoseFilterViewCameraTest, ATapFocusesThereShowsTheFrameAndReturnsToTheCentreLater) {
  attachCamera(plat::CaptureDevicePosition::Back, camera::VXCameraMode::Back);
  // Through the window, as a finger would.
  auto previousApp = plat::Application::setShared(std::make_shared<plat::Application>());
  auto window = std::make_shared<plat::Window>(plat::Rect{0, 0, 320, 568});
  window->makeKeyAndVisible();
  window->addSubview(overlay);
  // A tap at (80, 142) in a 320 x 568 view maps to (142 / 568, 1 - 80 / 320) = (0.25, 0.75).
  window->sendTouches({{0, {80, 142}, plat::TouchPhase::Began}});
  env.loop().advance(0.05);
  window->sendTouches({{0, {80, 142}, plat::TouchPhase::Ended}});
  EXPECT_EQ(back->focusPointOfInterest(), (plat::Point{0.25, 0.75})) << "(y / height, 1 - x / width)";
  EXPECT_EQ(back->exposurePointOfInterest(), (plat::Point{0.25, 0.75}));
  EXPECT_EQ(back->focusMode(), plat::CaptureFocusMode::AutoFocus);
  EXPECT_EQ(back->exposureMode(), plat::CaptureExposureMode::ContinuousAutoExposure);

  // The camera starts adjusting: the frame appears on the tapped point.
  const auto& frame = overlay->focusView();
  EXPECT_TRUE(frame->isHidden());
  // The frame is shown on the next loop turn, once the camera reports that it is adjusting.
  env.loop().advance(0);
  EXPECT_FALSE(frame->isHidden());
  EXPECT_EQ(frame->center(), (plat::Point{80, 142}));
  EXPECT_EQ(frame->frame().size, (plat::Size{60, 60}));
  EXPECT_EQ(frame->alpha(), 1.0);
  // It settles after 0.3 s; the frame fades 0.5 s later over 0.4 s, and only
  // then is the return to the centre set for 3 s on.
  env.loop().advance(0.3 + 0.5 + 0.3);
  EXPECT_FALSE(overlay->resetFocusPending());
  // At 1.2 s the fade is done, and the reset is due at 1.2 + 3 = 4.2 s.
  env.loop().advance(0.2);
  EXPECT_EQ(frame->alpha(), 0.0);
  EXPECT_TRUE(overlay->resetFocusPending());
  // At 4.0 s the tapped point still holds; 0.3 s later, past 4.2 s, focus is back at the centre.
  env.loop().advance(2.8);
  EXPECT_EQ(back->focusPointOfInterest(), (plat::Point{0.25, 0.75}));
  env.loop().advance(0.3);
  EXPECT_EQ(back->focusPointOfInterest(), (plat::Point{0.5, 0.5}));
  EXPECT_EQ(back->exposurePointOfInterest(), (plat::Point{0.5, 0.5}));
  EXPECT_EQ(back->focusMode(), plat::CaptureFocusMode::ContinuousAutoFocus);
  EXPECT_FALSE(overlay->resetFocusPending());
  // Continuous focus scans once more, at the centre; at the centre nothing
  // more is scheduled.
  env.loop().advance(2);
  // The centre of the 320 x 568 view.
  EXPECT_EQ(frame->center(), (plat::Point{160, 284}));
  EXPECT_FALSE(overlay->resetFocusPending());

  overlay->removeFromSuperview();
  window.reset();
  plat::Application::setShared(previousApp);
}

TEST_F(VXiOS7PoseFilterViewCameraTest, ANewTapBeforeTheResetCancelsIt) {
  attachCamera(plat::CaptureDevicePosition::Back, camera::VXCameraMode::Back);
  // From this tap the reset is due at 4.2 s, so it is pending at 2 s.
  overlay->manualFocus({160, 100});
  env.loop().advance(2);
  ASSERT_TRUE(overlay->resetFocusPending());
  // The new tap cancels it: at 4.5 s the first reset's time has passed, but the second's, 2 + 4.2
  // = 6.2 s, has not.
  overlay->manualFocus({40, 400});
  EXPECT_FALSE(overlay->resetFocusPending());
  env.loop().advance(2.5);
  // (400 / 568, 1 - 40 / 320) is the second tap's point, so the camera still holds it.
  EXPECT_EQ(back->focusPointOfInterest(), (plat::Point{400.0 / 568, 0.875})) << "the first reset did not fire";
}

// A view without a size (not laid out yet, or squeezed to nothing) has no
// point to aim at: a tap leaves the camera as it was rather than give it a
// point of interest that is not a number.
TEST_F(VXiOS7PoseFilterViewCameraTest, ATapOnAViewWithoutASizeLeavesTheCameraAsItWas) {
  attachCamera(plat::CaptureDevicePosition::Back, camera::VXCameraMode::Back);
  const plat::Point focus = back->focusPointOfInterest(), exposure = back->exposurePointOfInterest();
  const plat::CaptureFocusMode focusMode = back->focusMode();
  const plat::CaptureExposureMode exposureMode = back->exposureMode();
  // Zero width, zero height, then both.
  for (const plat::Rect& frame : {plat::Rect{0, 0, 0, 568}, plat::Rect{0, 0, 320, 0}, plat::Rect{0, 0, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << frame.width() << " x " << frame.height());
    overlay->setFrame(frame);
    // Taps at the origin and inside the old area must both leave the camera alone.
    for (const plat::Point& tap : {plat::Point{0, 0}, plat::Point{80, 142}}) overlay->manualFocus(tap);
    env.loop().advance(1);
    const plat::Point nowFocus = back->focusPointOfInterest(), nowExposure = back->exposurePointOfInterest();
    // Compared with == so that a not-a-number point fails, and the message prints the coordinates.
    EXPECT_TRUE(nowFocus == focus) << "focus point (" << nowFocus.x << ", " << nowFocus.y << ")";
    EXPECT_TRUE(nowExposure == exposure) << "exposure point (" << nowExposure.x << ", " << nowExposure.y << ")";
    EXPECT_EQ(back->focusMode(), focusMode);
    EXPECT_EQ(back->exposureMode(), exposureMode);
    EXPECT_TRUE(overlay->focusView()->isHidden()) << "no focus frame shows";
  }
}

TEST_F(VXiOS7PoseFilterViewCameraTest, AFixedFocusCameraMetersWhereTappedWithoutAFrame) {
  attachCamera(plat::CaptureDevicePosition::Front, camera::VXCameraMode::Front);
  overlay->manualFocus({80, 142});
  env.loop().advance(5);
  // The front camera meters at (0.25, 0.75) but keeps its focus locked, shows no frame and
  // schedules no reset.
  EXPECT_EQ(front->exposurePointOfInterest(), (plat::Point{0.25, 0.75}));
  EXPECT_EQ(front->focusMode(), plat::CaptureFocusMode::Locked);
  EXPECT_TRUE(overlay->focusView()->isHidden());
  EXPECT_FALSE(overlay->resetFocusPending());
}

TEST_F(VXiOS7PoseFilterViewCameraTest, LettingTheCameraGoResetsFocusAndStopsListening) {
  attachCamera(plat::CaptureDevicePosition::Back, camera::VXCameraMode::Back);
  // Setting a camera starts orientation notifications.
  EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications());
  overlay->manualFocus({80, 142});
  env.loop().advance(1.5);
  ASSERT_TRUE(overlay->resetFocusPending());
  overlay->setStillCamera(nullptr, camera::VXCameraMode::Back);
  // Letting go recentres focus at once rather than waiting for the scheduled reset.
  EXPECT_EQ(back->focusPointOfInterest(), (plat::Point{0.5, 0.5}));
  EXPECT_FALSE(overlay->resetFocusPending());
  EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());
  // Neither the camera's focus nor the device's turns reach the overlay now.
  overlay->focusView()->setHidden(true);
  // Advancing with the frame hidden shows that no late focus callback brings it back.
  env.loop().advance(1);
  EXPECT_TRUE(overlay->focusView()->isHidden());
  // Notifications are restarted by hand so that a turn is really posted; the overlay still reports
  // 1 because it stopped listening.
  device->beginGeneratingDeviceOrientationNotifications();
  device->setOrientation(plat::DeviceOrientation::LandscapeLeft);
  env.loop().advance(0);
  EXPECT_EQ(overlay->orientation(), 1);
  // Ends the notifications this test started.
  device->endGeneratingDeviceOrientationNotifications();
}

TEST_F(VXiOS7PoseFilterViewCameraTest, TurningTheDeviceTurnsTheGuideWhileACameraIsSet) {
  // Orientation is read from the device at initPose even before a camera is set: landscape right
  // gives 4.
  device->setOrientation(plat::DeviceOrientation::LandscapeRight);
  overlay->initPose({card}, 0);
  EXPECT_EQ(overlay->orientation(), 4) << "read from the device";
  attachCamera(plat::CaptureDevicePosition::Back, camera::VXCameraMode::Back);
  // With a camera set, turns reach the overlay: face up counts as 1 and landscape left as 3.
  device->setOrientation(plat::DeviceOrientation::FaceUp);
  env.loop().advance(1);
  EXPECT_EQ(overlay->orientation(), 1) << "face up counts as portrait";
  EXPECT_TRUE(overlay->faceFollower()->portrait());
  device->setOrientation(plat::DeviceOrientation::LandscapeLeft);
  env.loop().advance(1);
  EXPECT_EQ(overlay->orientation(), 3);
  // In landscape left the guide is turned a quarter turn.
  EXPECT_NEAR(camera::VXPoseGestureMath::angle(overlay->poseView()->transform()), M_PI / 2, 1e-9);
  EXPECT_FALSE(overlay->faceFollower()->portrait()) << "no face following in landscape";
}

TEST_F(VXiOS7PoseFilterViewTest, FingersInTheWindowDragAndPinchTheGuide) {
  auto previousApp = plat::Application::setShared(std::make_shared<plat::Application>());
  auto window = std::make_shared<plat::Window>(plat::Rect{0, 0, 320, 568});
  window->makeKeyAndVisible();
  auto overlay = makeOverlay();
  overlay->initPose({card}, 0, 1);
  window->addSubview(overlay);
  ASSERT_TRUE(overlay->poseView());
  // The guide's scale right after initPose, the base for the pinch check.
  const double s0 = camera::VXPoseGestureMath::meanScale(overlay->poseView()->transform());

  // A slow drag of 40 points to the right moves the guide and its layers.
  window->sendTouches({{0, {100, 300}, plat::TouchPhase::Began}});
  // Four 10-point moves 0.2 s apart, a slow drag, move the guide's centre from 160 to 200 and the
  // bitmap centre to 200 / 320 = 0.625 of the width.
  for (int i = 1; i <= 4; ++i) {
    env.loop().advance(0.2);
    window->sendTouches({{0, {100.0 + 10 * i, 300}, plat::TouchPhase::Moved}});
  }
  window->sendTouches({{0, {140, 300}, plat::TouchPhase::Ended}});
  env.loop().advance(0.5);
  EXPECT_EQ(overlay->poseView()->center(), (plat::Point{200, 284}));
  EXPECT_NEAR(overlay->bitmapCenter().x, 200.0 / 320, 1e-6);

  // Two fingers spreading to twice their distance double the guide's scale.
  window->sendTouches({{0, {140, 284}, plat::TouchPhase::Began}, {1, {260, 284}, plat::TouchPhase::Began}});
  env.loop().advance(0.05);
  // The fingers start 120 points apart, are 130 apart after this move and 260 apart after the
  // next; the asserted doubling matches 260 / 130, measured from the first move, rather than 260 /
  // 120 from the touch-down.
  window->sendTouches({{0, {135, 284}, plat::TouchPhase::Moved}, {1, {265, 284}, plat::TouchPhase::Moved}});
  env.loop().advance(0.05);
  window->sendTouches({{0, {70, 284}, plat::TouchPhase::Moved}, {1, {330, 284}, plat::TouchPhase::Moved}});
  env.loop().advance(0.05);
  window->sendTouches({{0, {70, 284}, plat::TouchPhase::Ended}, {1, {330, 284}, plat::TouchPhase::Ended}});
  env.loop().advance(0.5);
  EXPECT_NEAR(camera::VXPoseGestureMath::meanScale(overlay->poseView()->transform()), 2 * s0, 1e-6);

  overlay->removeFromSuperview();
  window.reset();
  plat::Application::setShared(previousApp);
}

TEST_F(VXiOS7PoseFilterViewTest, ReloadRecreatesTheShownPoseAtOnceAndANeighbourWhenItsSwipeEnds) {
  auto second = std::make_shared<pose::VXCardObject>();
  second->setPgpPath("one.pgp");
  auto overlay = makeOverlay();
  overlay->initPose({card, second}, 0, 1);
  const auto shown = overlay->poseView();
  // Reloading an index that is not shown leaves the shown view in place.
  overlay->reloadPose(1);
  EXPECT_EQ(overlay->poseView(), shown) << "another index leaves the shown pose";
  // Reloading the shown index replaces its view at once and detaches the old one.
  overlay->reloadPose(0);
  ASSERT_TRUE(overlay->poseView());
  EXPECT_NE(overlay->poseView(), shown);
  EXPECT_EQ(overlay->poseView()->superview(), overlay.get());
  EXPECT_EQ(shown->superview(), nullptr);

  // A flick to the left brings the next pose in; reloading it meanwhile
  // makes the swipe's end recreate it.
  overlay->touchesBegan({200, 300}, 1);
  // A 10-point move in 0.01 s, then a release at x 100, makes a fast leftward flick that starts a
  // swipe to the pose tagged 1 rather than a drag.
  env.loop().advance(0.01);
  overlay->touchesMoved({190, 300}, 1);
  env.loop().advance(0.1);
  overlay->moveEnded({100, 300});
  ASSERT_FALSE(overlay->scrollFinished());
  ASSERT_TRUE(overlay->viewWithTag(1));
  // Held weakly: a recreated view may be given the old one's address, so
  // only the old view's own lifetime tells the two apart.
  const std::weak_ptr<plat::View> incoming = overlay->viewWithTag(1)->shared_from_this();
  // Reloading the incoming pose mid-swipe makes the swipe's end build it anew.
  overlay->reloadPose(1);
  env.loop().advance(0.5);
  ASSERT_TRUE(overlay->scrollFinished());
  // The swipe has finished within 0.5 s, and pose 1 is now shown with its tag.
  EXPECT_EQ(overlay->poseIndex(), 1);
  ASSERT_TRUE(overlay->poseView());
  EXPECT_TRUE(incoming.expired()) << "the incoming view was recreated";
  EXPECT_EQ(overlay->poseView()->superview(), overlay.get());
  EXPECT_EQ(overlay->poseView()->tag(), 1);
}

TEST_F(VXiOS7PoseFilterViewTest, ANeighbourFadesInBesideTheShownPose) {
  auto overlay = makeOverlay();
  // Poses 1 and 3 beside 2 (tag 0 would name the overlay itself).
  overlay->initPose({card, card, card, card}, 2, 1);
  // With the first flag set, the previous neighbour, tag 1, sits at x 0, 160 points left of the
  // view's centre, fully visible.
  overlay->initNewPose(true, true);
  plat::View* previous = overlay->viewWithTag(1);
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous->alpha(), 1.0);
  EXPECT_EQ(previous->center(), (plat::Point{0, 284}));
  // Clearing the first flag removes tag 1 and places the next neighbour, tag 3, at x 320.
  overlay->initNewPose(false, true);
  EXPECT_FALSE(overlay->viewWithTag(1)) << "the other neighbour goes";
  plat::View* next = overlay->viewWithTag(3);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->center(), (plat::Point{320, 284}));
  // Clearing the second flag as well leaves tag 3 hidden, 50 points further out at x 370.
  overlay->initNewPose(false, false);
  next = overlay->viewWithTag(3);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->alpha(), 0.0) << "without the fade it waits, hidden, off the edge";
  EXPECT_EQ(next->center(), (plat::Point{370, 284}));
}

TEST_F(VXiOS7PoseFilterViewTest, PoseSquareFollowsThePoseAndStaysInsideTheImage) {
  auto overlay = makeOverlay();
  overlay->initPose({card}, -1, 1);
  // With no pose the square's side is the image width, 640, centred in 1136: y = (1136 - 640) / 2
  // = 248.
  EXPECT_EQ(overlay->getPoseSquare({640, 1136}), (plat::Rect{0, 248, 640, 640})) << "no pose: the centred square";
  overlay->initPose({card}, 0, 1);
  ASSERT_TRUE(overlay->poseView());
  // The guide fits the view's height (379 x 568 points), centred: its
  // square would be taller than the image is wide, so it is the image's width.
  EXPECT_EQ(overlay->getPoseSquare({640, 1136}), (plat::Rect{0, 248, 640, 640}));
  // Half the size, moved to the top left corner: a 288-pixel square pushed
  // back inside the image.
  overlay->poseView()->setTransform(plat::AffineTransform::scaling(0.3, 0.3));
  overlay->poseView()->setCenter({10, 10});
  // A 288-point square centred at (10, 10) would start at -134, so it is moved to 0; at 2 pixels
  // per point it is 576 pixels wide.
  EXPECT_EQ(overlay->getPoseSquare({640, 1136}), (plat::Rect{0, 0, 576, 576}));
  overlay->poseView()->setCenter({200, 300});
  // At one pixel per point, a square centred at (200, 300) starts at x = 200 - 144 = 56 and would
  // end at 344, so x moves to 320 - 288 = 32; y is 300 - 144 = 156.
  EXPECT_EQ(overlay->getPoseSquare({320, 568}), (plat::Rect{32, 156, 288, 288})) << "x 56 would cross the right edge";
}

TEST_F(VXiOS7PoseFilterViewTest, PoseBitmapDrawsTheGuideOverBlackAtItsTarget) {
  auto overlay = makeOverlay();
  overlay->initPose({card}, -1, 1);
  // With no pose there is no bitmap.
  EXPECT_FALSE(overlay->getPoseBitmap());
  overlay->initPose({card}, 0, 1);
  auto bitmap = overlay->getPoseBitmap();
  ASSERT_TRUE(bitmap);
  // The bitmap has the view's size in points.
  EXPECT_EQ(bitmap->width(), 320);
  EXPECT_EQ(bitmap->height(), 568);
  auto at = [&](int x, int y) { return bitmap->pixelAt(x, y); };
  EXPECT_EQ(at(160, 200), (plat::RGBA8{0, 0, 0, 255})) << "black inside the outline";
  // The outline of 620 x 940 at (10, 10) in the document, shown at 568 / 960
  // about the view centre: its sides fall off the view, its top edge near
  // y = 284 - 470 * 568 / 960 = 5.9.
  int lit = 0;
  for (int x = 0; x < 320; ++x) {
    int brightest = 0;
    for (int y = 3; y <= 9; ++y) brightest = std::max(brightest, int(at(x, y).r));
    lit += brightest > 128 ? 1 : 0;
  }
  EXPECT_GT(lit, 300) << "the top edge of the outline";
  // Below the edge, inside the outline, the bitmap stays black.
  EXPECT_EQ(at(160, 20).r, 0);
}

TEST_F(VXiOS7PoseFilterViewTest, APoseTurnedForLandscapeGetsTheGuidesScaleOnEachAxis) {
  auto overlay = makeOverlay();
  // 3 is the value orientation() reports for landscape left.
  overlay->initPose({card}, 0, 3);
  ASSERT_TRUE(overlay->poseView());
  EXPECT_NEAR(overlay->documentSize().width, 2.0, 1e-9);
  ASSERT_TRUE(overlay->bitmapLayers());
  const double s = camera::VXPoseGestureMath::meanScale(overlay->poseView()->transform());
  // 320 / 960 = 1/3.
  EXPECT_NEAR(s, 320.0 / 960.0, 1e-6) << "fits the landscape height";
  // Width with width and height with height, as the guide is placed.
  EXPECT_NEAR(overlay->bitmapScaleWidth(), 2.0 * s, 1e-5);
  EXPECT_NEAR(overlay->bitmapScaleHeight(), (960.0 / 568.0) * s, 1e-5);
  EXPECT_TRUE(overlay->faceFollower()->face().faceSupport);
  EXPECT_EQ(overlay->faceFollower()->face().track, 2);
}

TEST_F(VXiOS7PoseFilterViewTest, DragsStopThirtyPointsOutAndTouchesWithoutAPoseDoNothing) {
  auto overlay = makeOverlay();
  overlay->initPose({card}, 0, 1);
  ASSERT_TRUE(overlay->poseView());
  overlay->touchesBegan({100, 300}, 1);
  // A move of -250 points would put the guide's centre at 160 - 250 = -90; it stops at -30.
  overlay->touchesMoved({100 - 160 - 90, 300}, 1);
  EXPECT_DOUBLE_EQ(overlay->poseView()->center().x, -30);
  EXPECT_FALSE(overlay->faceFollower()->faceSupport()) << "a drag hands control to the user";

  auto empty = makeOverlay();
  // Index -1 shows no pose, so touches change nothing and the index stays -1.
  empty->initPose({card}, -1, 1);
  empty->touchesBegan({10, 10}, 1);
  empty->touchesMoved({200, 200}, 1);
  EXPECT_EQ(empty->poseIndex(), -1);
}

TEST_F(VXiOS7PoseFilterViewTest, CardPathsStayInTheirFolders) {
  auto overlay = makeOverlay();
  struct Case {
    const char* path;
    bool found;
  } cases[] = {{"one.pgp", true}, {"../one.pgp", false}, {"/etc/passwd", false}, {"a/../../x.pgp", false},
               {"bundle://../Info.plist", false}, {"bundle://pose_unsupport.pgp", true}, {"", false}};
  // A plain name in the store is found, and so is a plain bundle name; climbing out with "..", an
  // absolute path, a bundle path that climbs out and an empty name are not found.
  for (const Case& c : cases) {
    auto other = std::make_shared<pose::VXCardObject>();
    other->setPgpPath(std::string(c.path));
    overlay->initPose({other}, 0, 1);
    EXPECT_EQ(overlay->getPoseFilePath(0).has_value(), c.found) << c.path;
  }
  // An index past the one loaded card gives no path.
  EXPECT_FALSE(overlay->getPoseFilePath(1));
}

}  // namespace
