#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "analytics/AnalyticsEvents.h"
#include "camera/VXCameraGeometry.h"
#include "camera/VXStarView.h"
#include "camera/VXiOS7CameraController.h"
#include "camera/VXiOS7DownNumber.h"
#include "kit/VXAppDelegateServices.h"
#include "kit/VXCustomAlterView.h"
#include "kit/VXZoomButton.h"
#include "pix/PixStillCamera.h"
#include "platform/core/HeldPath.h"
#include "platform/gfx/Image.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/CaptureStillImageOutput.h"
#include "platform/media/ImageFrameSource.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/media/TestPatternFrameSource.h"
#include "platform/media/face/ScriptedFaceDetector.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/Window.h"
#include "pose/packs/VXCardObject.h"
#include "pose/packs/VXMyPackObject.h"
#include "pose/packs/VXStoreLayout.h"
#include "share/ShareProgressService.h"
#include "support/GlTestHarness.h"
#include "support/ScreenRouterStandIn.h"
#include "support/TestEnvironment.h"

namespace camera_screen_test {

// Keeps progress calls as short strings in order. updateMessage records only whether it was
// closable, which is how a failed save is recognised.
class RecordingProgress : public share::ShareProgressService {
 public:
  void showUpdateProgress(const std::string& m) override { calls.push_back("show " + m); }
  void updateMessage(const std::string& m, bool closable) override {
    calls.push_back(std::string("update") + (closable ? " closable" : ""));
    (void)m;
  }
  void removeProgress(bool) override { calls.push_back("remove"); }
  void progressFinished() override { calls.push_back("finished"); }
  std::vector<std::string> calls;
};

// Keeps each logged event name and the last event's parameters, or an empty dictionary when none
// were given.
class RecordingEvents : public analytics::AnalyticsEvents {
 public:
  void logEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters, bool) override {
    names.push_back(name);
    last = parameters.value_or(plat::Dictionary{});
  }
  void endTimedEvent(const std::string&, const std::optional<plat::Dictionary>&) override {}
  void logError(const std::string&, const std::string&, const plat::Exception*) override {}
  void logError(const std::string&, const std::string&, const plat::Error*) override {}
  std::vector<std::string> names;
  plat::Dictionary last;
};

std::shared_ptr<pose::VXCardObject> card(const std::string& path, const char* rate = nullptr, const char* front = nullptr) {
  auto c = std::make_shared<pose::VXCardObject>();
  c->setPgpPath(path);
  c->setProductId("pack." + path);
  c->setPsId("id-" + path);
  if (rate) c->setRate(std::string(rate));
  if (front) c->setFront(std::string(front));
  return c;
}

// The fixture is also the app's VXAppDelegateServices, so music calls and navigation lookups from
// the screen land here.
class CameraScreenTest : public vxtest::GlTest, public kit::VXAppDelegateServices {
 protected:
  void SetUp() override {
    previousDevices_ = plat::CaptureDevice::devices();
    // Resources built next to the binary are used when their Info.plist exists; otherwise the
    // bundle comes from findResources.
    const std::string built = std::string(VX_BINARY_DIR) + "/resources";
    previousBundle_ = plat::Bundle::setMain(std::make_shared<plat::Bundle>(
        plat::fileExists(built + "/Info.plist") ? built : plat::Bundle::findResources()));
    previousApp_ = plat::Application::setShared(std::make_shared<plat::Application>());
    previousServices_ = kit::VXAppDelegateServices::shared();
    kit::VXAppDelegateServices::setShared(this);
    previousCards_ = pose::VXMyPackObject::sharedInstance().localCardsArray();
    // Two local cards, so pose index 0 is one.pgp.
    pose::VXMyPackObject::sharedInstance().setLocalCardsArray(
        pose::VXCardList{card("bundle://one.pgp"), card("bundle://two.pgp")});
    // Set to true for every test; the tip test sets it to false and then expects a helper view.
    plat::UserDefaults::standard().setBool(true, "isShowNewerHelper");
    useCameras(true);
    // 0.4 is the user level that the front flash tests expect brightness to return to.
    plat::Screen::main().setBrightness(0.4);
    window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    nav = std::make_shared<plat::NavigationController>(std::make_shared<kit::VXViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Lets the window's first layout and appearance run before any screen is pushed.
    loop().advance(0.1);
    album = std::make_shared<plat::PhotoAlbum>(plat::HeldPath(env.root() + "/album"));
  }
  void TearDown() override {
    // Capture is stopped and outstanding real-time work settled before the screen is popped and
    // released.
    if (screen && screen->stillCamera()) screen->stillCamera()->stopCameraCapture();
    plat::ScriptRunner::settle(10);
    nav->setViewControllers({nav->viewControllers().front()}, false);
    screen.reset();
    loop().advance(0.1);
    window.reset();
    nav.reset();
    // A zero advance runs what the releases queued; the globals then go back in the reverse order
    // of SetUp.
    loop().advance(0);
    plat::CaptureDevice::setDevices(previousDevices_);
    // Restores authorised video access, which the denied-access test changes.
    plat::CaptureDevice::setAuthorizationStatus(plat::MediaType::Video, plat::CaptureAuthorizationStatus::Authorized);
    pose::VXMyPackObject::sharedInstance().setLocalCardsArray(previousCards_);
    kit::VXAppDelegateServices::setShared(previousServices_);
    plat::Application::setShared(previousApp_);
    plat::Bundle::setMain(previousBundle_);
    plat::Screen::main().setBrightness(0.5);
  }
  // A back and (optionally) a front camera showing a plain 64 x 48 picture.
  void useCameras(bool front) {
    // One 64 x 48 frame of a single colour (200, 120, 40), the "orange" the watermark test
    // compares against; both cameras share this source.
    std::vector<uint8_t> rgba(64 * 48 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = 200;
      rgba[i + 1] = 120;
      rgba[i + 2] = 40;
      rgba[i + 3] = 255;
    }
    auto source = std::make_shared<plat::ImageFrameSource>(rgba, 64, 48);
    std::vector<std::shared_ptr<plat::CaptureDevice>> devices{
        plat::CaptureDevice::makeCamera("back", plat::CaptureDevicePosition::Back, source)};
    if (front) devices.push_back(plat::CaptureDevice::makeCamera("front", plat::CaptureDevicePosition::Front, source));
    plat::CaptureDevice::setDevices(devices);
  }
  // Pushes a camera screen and lets its session start.
  void open(std::shared_ptr<camera::VXiOS7CameraController> s = nullptr) {
    camera::VXCameraServices services;
    // A scripted face detector, the recording progress and the test album are handed in; a screen
    // passed in, as one from initWithImage, is used in place of a new one.
    services.faceDetector = std::make_shared<plat::ScriptedFaceDetector>();
    services.progress = progress;
    services.album = album;
    screen = s ? s : std::make_shared<camera::VXiOS7CameraController>(services);
    nav->pushViewController(screen, false);
    loop().advance(0.1);
    loop().advance(0.1);
  }
  // A single touch with id 0 in window coordinates.
  void touch(plat::Point p, plat::TouchPhase phase) { window->sendTouches({{0, p, phase}}); }
  // A 0.05 s press, far shorter than the holds the self-timer tests use.
  void tap(plat::Point p) {
    touch(p, plat::TouchPhase::Began);
    loop().advance(0.05);
    touch(p, plat::TouchPhase::Ended);
    loop().advance(0);
  }
  // Converting with a null target gives window coordinates, the space sendTouches uses.
  plat::Point centreOf(const plat::View& v) const { return v.convertPointTo(plat::Point{v.bounds().width() / 2, v.bounds().height() / 2}, nullptr); }
  // Lets the capture finish in real time (the virtual clock stands still).
  void settle() { ASSERT_TRUE(plat::ScriptRunner::settle(30)); }
  // The custom alert carries kAlphaViewTag, so an alert anywhere in the window counts.
  bool alertShown() const { return window->viewWithTag(kit::VXCustomAlterView::kAlphaViewTag) != nullptr; }

  // VXAppDelegateServices
  void playMusic() override { music.push_back("play"); }
  void pauseMusic() override { music.push_back("pause"); }
  // The screen's pushes and pops go through the fixture's own nav.
  plat::NavigationController* navigationController() const override { return nav.get(); }

  vxtest::TestEnvironment env;
  plat::RunLoop& loop() { return env.loop(); }
  std::shared_ptr<plat::Window> window;
  std::shared_ptr<plat::NavigationController> nav;
  std::shared_ptr<camera::VXiOS7CameraController> screen;
  // Shared, so every screen opened reports to the same recorder.
  std::shared_ptr<RecordingProgress> progress = std::make_shared<RecordingProgress>();
  std::shared_ptr<plat::PhotoAlbum> album;
  std::vector<std::string> music;

 private:
  // Globals saved by SetUp and put back by TearDown.
  std::shared_ptr<plat::Bundle> previousBundle_;
  std::vector<std::shared_ptr<plat::CaptureDevice>> previousDevices_;
  std::shared_ptr<plat::Application> previousApp_;
  kit::VXAppDelegateServices* previousServices_ = nullptr;
  vxtest::ScreenRouterStandIn router_;
  std::optional<pose::VXCardList> previousCards_;
};

// Tapping the flash button walks Auto → Torch → Off → On → Auto. Torch is the torch on with the
// flash off, and each step reaches the device at once.
TEST_F(CameraScreenTest, StartsWithDefaultsAndCyclesBackFlashAndTorchAndTogglesTheFrontScreenFlash) {
  open();
  ASSERT_TRUE(screen->cameraReady());
  EXPECT_EQ(screen->filterType(), 1);
  EXPECT_EQ(screen->backFlashMode(), camera::VXFlashMode::Auto);
  EXPECT_EQ(screen->flashImageName(), "camera_flash_auto.png");
  // The same device object is checked after every tap, so its modes reflect each step.
  auto device = screen->stillCamera()->inputCamera();
  EXPECT_EQ(device->flashMode(), plat::CaptureFlashMode::Auto) << "applied when the camera became ready";

  const struct {
    camera::VXFlashMode mode;
    const char* image;
    plat::CaptureFlashMode flash;
    plat::CaptureTorchMode torch;
  } cycle[] = {{camera::VXFlashMode::Torch, "camera_flash_light.png", plat::CaptureFlashMode::Off, plat::CaptureTorchMode::On},
               {camera::VXFlashMode::Off, "camera_flash_off.png", plat::CaptureFlashMode::Off, plat::CaptureTorchMode::Off},
               {camera::VXFlashMode::On, "camera_flash_on.png", plat::CaptureFlashMode::On, plat::CaptureTorchMode::Off},
               {camera::VXFlashMode::Auto, "camera_flash_auto.png", plat::CaptureFlashMode::Auto, plat::CaptureTorchMode::Off}};
  for (const auto& step : cycle) {
    tap(centreOf(*screen->flashButton()));
    EXPECT_EQ(screen->backFlashMode(), step.mode);
    EXPECT_EQ(screen->flashImageName(), step.image);
    EXPECT_EQ(device->flashMode(), step.flash) << step.image;
    EXPECT_EQ(device->torchMode(), step.torch) << step.image;
  }

  // The front camera has its own screen-flash mode, starting On and toggling Off and On.
  tap(centreOf(*screen->switchButton()));
  ASSERT_EQ(screen->cameraMode(), camera::VXCameraMode::Front);
  EXPECT_EQ(screen->flashImageName(), "camera_flash_on.png") << "the front screen flash starts on";
  tap(centreOf(*screen->flashButton()));
  EXPECT_EQ(screen->frontFlashMode(), camera::VXFrontFlashMode::Off);
  tap(centreOf(*screen->flashButton()));
  EXPECT_EQ(screen->frontFlashMode(), camera::VXFrontFlashMode::On);

  // Leaving writes both modes under "Camera"; the back mode ended on Auto and the front on On, and
  // both are stored as "Open".
  tap(centreOf(*screen->backButton()));
  auto stored = plat::UserDefaults::standard().dictionaryForKey("Camera");
  ASSERT_TRUE(stored) << "settings are written on leaving";
  EXPECT_EQ((*stored)["FlashMode"].asString(), "Open");
  EXPECT_EQ((*stored)["FrontFlashMode"].asString(), "Open");
}

TEST_F(CameraScreenTest, SelfTimerCountsUpWhileHeldStopsCountingUpOnReleaseAndShootsAtZero) {
  open();
  const plat::Point shutter = centreOf(*screen->takePictureButton());
  // A short hold shoots at once and shows no digit.
  touch(shutter, plat::TouchPhase::Began);
  // A 0.5 s press does not arm the timer, so release shoots at once and no digit appears.
  loop().advance(0.5);
  touch(shutter, plat::TouchPhase::Ended);
  loop().advance(0);
  EXPECT_FALSE(screen->currentNumber());
  EXPECT_TRUE(screen->photoPending());
  settle();
  loop().advance(1.0);
  ASSERT_TRUE(screen->photoImageView()) << "the result screen shows";
  EXPECT_FALSE(screen->selfPortrait());
  tap({36, 532});  // the result screen's Back
  loop().advance(1.0);
  ASSERT_FALSE(screen->photoImageView());

  touch(shutter, plat::TouchPhase::Began);
  const struct {
    double at;
    int count;
  } up[] = {{0.55, 0}, {0.65, 3}, {0.95, 4}, {1.25, 5}, {1.52, 6}, {1.77, 7}};
  double now = 0;
  for (const auto& u : up) {
    loop().advance(u.at - now);
    now = u.at;
    EXPECT_EQ(screen->downCountLeftTime(), u.count) << "at " << u.at;
  }
  ASSERT_TRUE(screen->currentNumber());
  EXPECT_EQ(screen->currentNumber()->number(), std::optional<std::string>("7"));
  // Release freezes the count at 7, which then falls by one each second. The picture is taken only
  // on the step after 1, as a self portrait.
  touch(shutter, plat::TouchPhase::Ended);
  loop().advance(0.5);
  EXPECT_EQ(screen->downCountLeftTime(), 7) << "the count-up ends with the finger";
  for (int expected = 6; expected >= 1; --expected) {
    loop().advance(1.0);
    EXPECT_EQ(screen->downCountLeftTime(), expected);
    EXPECT_FALSE(screen->photoPending());
  }
  loop().advance(1.0);
  EXPECT_FALSE(screen->downCountState());
  EXPECT_TRUE(screen->selfPortrait());
  EXPECT_TRUE(screen->photoPending()) << "the countdown took the picture";
  settle();
}

TEST_F(CameraScreenTest, AnotherControlCancelsTheCountdownAndALockedPoseNeverCounts) {
  open();
  const plat::Point shutter = centreOf(*screen->takePictureButton());
  touch(shutter, plat::TouchPhase::Began);
  loop().advance(1.0);
  // Held for 1 s and lifted at (400, 524), off the button, the count still starts.
  touch({400, 524}, plat::TouchPhase::Ended);  // lifted outside: counts down as well
  loop().advance(1.1);
  EXPECT_TRUE(screen->downCountState());
  // Any other control cancels the count: the digit goes and no photo follows even 6 s later.
  tap(centreOf(*screen->flashButton()));
  EXPECT_FALSE(screen->downCountState());
  EXPECT_FALSE(screen->currentNumber());
  loop().advance(6);
  EXPECT_FALSE(screen->photoPending());

  // A single locked card at pose index 0 shows the lock shutter. Holding arms nothing, and release
  // opens the rate prompt instead of shooting.
  pose::VXMyPackObject::sharedInstance().setLocalCardsArray(pose::VXCardList{card("bundle://locked.pgp", "true")});
  screen->setCameraPoseIndex(0, 0);
  EXPECT_EQ(screen->shutterImageName(), "camera_lock.png");
  touch(shutter, plat::TouchPhase::Began);
  loop().advance(1.0);
  EXPECT_FALSE(screen->downCountState()) << "no hold detector behind the rate gate";
  touch(shutter, plat::TouchPhase::Ended);
  loop().advance(0.1);
  EXPECT_FALSE(screen->photoPending());
  EXPECT_TRUE(alertShown()) << "the rate prompt shows instead";
}

TEST_F(CameraScreenTest, FrontFlashRaisesBrightnessForThePhotoAndFadesBackToTheSavedLevel) {
  open();
  tap(centreOf(*screen->switchButton()));
  ASSERT_EQ(screen->cameraMode(), camera::VXCameraMode::Front);
  // In front mode takePicture first whitens the screen at brightness 1.0 and starts the capture
  // only 0.3 s later, checked here at 0.31 s.
  screen->takePicture();
  ASSERT_TRUE(screen->frontFlashView());
  EXPECT_DOUBLE_EQ(plat::Screen::main().brightness(), 1.0);
  EXPECT_FALSE(screen->photoPending()) << "the picture waits 0.3 s under the white screen";
  loop().advance(0.31);
  EXPECT_TRUE(screen->photoPending());
  settle();
  // After capture the white fades in 0.03 s steps: 0.4 + 0.6·0.9 = 0.94, then 0.88, never rising,
  // until the view goes and 0.4 returns. The loop stops once the view is gone, after at most 12
  // steps.
  std::vector<double> levels;
  for (int i = 0; i < 12 && screen->frontFlashView(); ++i) {
    loop().advance(0.03);
    levels.push_back(plat::Screen::main().brightness());
  }
  ASSERT_GE(levels.size(), 10u);
  EXPECT_NEAR(levels[0], 0.4 + 0.6 * 0.9, 1e-9);
  EXPECT_NEAR(levels[1], 0.4 + 0.6 * 0.8, 1e-9);
  for (size_t i = 1; i < levels.size(); ++i) EXPECT_LE(levels[i], levels[i - 1]);
  EXPECT_FALSE(screen->frontFlashView());
  EXPECT_DOUBLE_EQ(plat::Screen::main().brightness(), 0.4);
  loop().advance(1.0);
  EXPECT_TRUE(screen->photoImageView());
}

TEST_F(CameraScreenTest, GuardUndoesTheScreenFlashAndALateCallbackIsIgnored) {
  open();
  tap(centreOf(*screen->switchButton()));
  // holdCaptures(true) keeps the capture from completing, so the 15 s advance reaches the screen's
  // guard. By then the white screen has gone, brightness is back at 0.4 and the controls work
  // again.
  screen->stillCamera()->photoOutput()->holdCaptures(true);
  screen->takePicture();
  loop().advance(0.31);
  ASSERT_TRUE(screen->photoPending());
  EXPECT_FALSE(screen->groupBottom()->isUserInteractionEnabled());
  loop().advance(15.0);
  EXPECT_FALSE(screen->frontFlashView()) << "the white screen goes with the guard";
  EXPECT_DOUBLE_EQ(plat::Screen::main().brightness(), 0.4);
  EXPECT_TRUE(screen->groupBottom()->isUserInteractionEnabled());
  EXPECT_TRUE(screen->takePictureButton()->isEnabled());
  // Letting the held capture finish afterwards must not open the result screen or keep a raw
  // image.
  screen->stillCamera()->photoOutput()->holdCaptures(false);
  settle();
  loop().advance(1.0);
  EXPECT_FALSE(screen->photoImageView()) << "the abandoned capture does not open the result";
  EXPECT_FALSE(screen->rawImage());
}

TEST_F(CameraScreenTest, FailedCaptureShowsAnErrorAndSavesNothing) {
  open();
  // The next capture fails with this error: an alert shows, no image is kept and the controls come
  // back.
  screen->stillCamera()->photoOutput()->failNextCapture(plat::Error::withDescription("test", 1, "sensor fault"));
  screen->takePicture();
  settle();
  loop().advance(0.5);
  EXPECT_TRUE(alertShown());
  EXPECT_FALSE(screen->rawImage());
  EXPECT_FALSE(screen->photoImageView());
  EXPECT_TRUE(screen->groupBottom()->isUserInteractionEnabled());
  EXPECT_TRUE(screen->takePictureButton()->isEnabled());
  // Saving with no image stores nothing and ends with a closable progress update.
  screen->savePhoto();
  loop().advance(0.5);
  EXPECT_TRUE(album->photoURLs()->empty());
  EXPECT_EQ(progress->calls.back(), "update closable") << "saving without a photo reports the error";
}

TEST_F(CameraScreenTest, ResultScreenSavesAWatermarkedPhotoOnceAndTheStarsAreNewForEachPhoto) {
  open();
  screen->takePicture();
  settle();
  loop().advance(1.0);
  ASSERT_TRUE(screen->rawImage());
  const int w = screen->rawImage()->width(), h = screen->rawImage()->height();
  // The bottom-right pixel of the plain camera frame, read before saving, is the reference colour
  // for what the watermark changes.
  const auto orange = screen->rawImage()->pixelAt(w - 2, h - 2);
  // The preview sits in resultPhotoFrame for the image size, turned −0.0524 rad and drawn at 0.8;
  // both are read back from the transform as atan2(b, a) and hypot(a, b).
  const plat::Rect area = camera::VXCameraGeometry::resultPhotoFrame(w, h, true);
  EXPECT_EQ(screen->photoImageView()->bounds().size, area.size);
  EXPECT_EQ(screen->photoImageView()->center(), (plat::Point{area.midX(), area.midY()}));
  const plat::AffineTransform tilt = screen->photoImageView()->transform();
  EXPECT_NEAR(std::atan2(tilt.b, tilt.a), -0.0524, 1e-6) << "tilted 3 degrees";
  EXPECT_NEAR(std::hypot(tilt.a, tilt.b), 0.8, 1e-6) << "at 80 %";
  auto firstStars = screen->scoreView();
  ASSERT_TRUE(firstStars);
  EXPECT_FALSE(firstStars->starImageView(2)->isHidden());
  ASSERT_FALSE(music.empty());
  EXPECT_EQ(music.back(), "play") << "the result screen starts the music";

  // Analytics is swapped in only around the Save tap. So exactly one "Take Photo" event is seen,
  // with filter 1, the first card's Pose ID, the back camera and flash "Open".
  auto events = std::make_shared<RecordingEvents>();
  auto previousEvents = analytics::setAnalyticsEvents(events);
  tap({160, 532});  // Save
  loop().advance(0.5);
  analytics::setAnalyticsEvents(previousEvents);
  ASSERT_EQ(events->names, std::vector<std::string>{"Take Photo"});
  EXPECT_EQ(events->last["FilterColor"].asString(), "1");
  EXPECT_EQ(events->last["Pose ID"].asString(), "id-bundle://one.pgp");
  EXPECT_EQ(events->last["CameraPosition"].asString(), "Back");
  EXPECT_EQ(events->last["FlashMode"].asString(), "Open");
  EXPECT_TRUE(events->last.count("Country"));
  EXPECT_TRUE(screen->watermarkProcessed());
  EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Saving...", "finished"}));
  // One photo at the original size. Inside watermarkRect for a 200 x 77 mark, one pixel in from
  // each edge, some pixels must differ from the reference, while (2, 2) keeps it.
  auto saved = album->photoURLs();
  ASSERT_EQ(saved->size(), 1u);
  auto photo = album->loadImage(saved->front());
  ASSERT_TRUE(photo);
  EXPECT_EQ((*photo)->width(), w);
  EXPECT_EQ((*photo)->height(), h);
  const plat::Rect mark = camera::VXCameraGeometry::watermarkRect(w, h, 200, 77);
  int changed = 0;
  for (int y = int(mark.y()) + 1; y < int(mark.maxY()) - 1; ++y)
    for (int x = int(mark.x()) + 1; x < int(mark.maxX()) - 1; ++x)
      if ((*photo)->pixelAt(x, y) != orange) ++changed;
  EXPECT_GT(changed, 0) << "the watermark is in its corner";
  EXPECT_EQ((*photo)->pixelAt(2, 2), orange) << "and nowhere else";
  auto stamped = screen->rawImage();
  // A second Save leaves the same raw image object, so the stamp is not applied twice.
  tap({160, 532});
  loop().advance(0.5);
  EXPECT_EQ(screen->rawImage(), stamped) << "stamped only once";

  // Back clears the raw, share and watermark state, and the next photo gets a new star row whose
  // first star is visible.
  tap({36, 532});
  loop().advance(1.0);
  EXPECT_FALSE(screen->rawImage());
  EXPECT_FALSE(screen->shareImage());
  EXPECT_FALSE(screen->watermarkProcessed());
  screen->takePicture();
  settle();
  loop().advance(1.0);
  ASSERT_TRUE(screen->scoreView());
  EXPECT_NE(screen->scoreView(), firstStars) << "a new star row for the new photo";
  EXPECT_FALSE(screen->scoreView()->starImageView(0)->isHidden());
}

// The second tip dims the whole live picture around the shutter: nothing of
// it shows undimmed beside, above or in the corners of the holding picture,
// while the shutter itself stays in view.
TEST_F(CameraScreenTest, SecondTipDimsEverythingButTheShutter) {
  // With isShowNewerHelper false the helper shows, and clickFocus moves it to its second tip.
  plat::UserDefaults::standard().setBool(false, "isShowNewerHelper");
  open();
  ASSERT_TRUE(screen->helperView());
  screen->clickFocus();
  loop().advance(0.1);
  // A white screen under the tip: every dimmed pixel is far darker.
  for (const auto& v : screen->view()->subviews()) v->setHidden(v != screen->helperView());
  screen->view()->setBackgroundColor(plat::Color::white());
  plat::Compositor compositor;
  auto frame = compositor.renderView(*window);
  ASSERT_TRUE(frame);
  const double scale = frame->width() / window->bounds().width();
  auto bright = [&](double x, double y) {
    const plat::RGBA8 p = frame->pixelAt(int(x * scale), int(y * scale));
    return p.r > 160 && p.g > 160 && p.b > 160;
  };
  // The holding picture's square: 120 points, its bottom on the screen's.
  const double h = window->bounds().height(), top = h - 120, left = 100;
  // Probes the four corners of the 120-point square at x = 100 on the screen's bottom, points just
  // above and just inside its top edge, and a point far off at (30, 300).
  for (const plat::Point p : {plat::Point{left + 0.5, top + 0.5}, plat::Point{left + 119.5, top + 0.5},
                              plat::Point{left + 0.5, h - 0.5}, plat::Point{left + 119.5, h - 0.5},
                              plat::Point{160, top - 0.5}, plat::Point{160, top + 1}, plat::Point{30, 300}})
    EXPECT_FALSE(bright(p.x, p.y)) << "undimmed at " << p.x << ", " << p.y;
  // A point 20 below the shutter centre at (162.5, 524.5) must still be bright.
  EXPECT_TRUE(bright(162.5, 524.5 + 20)) << "the shutter stays in view";
}

TEST_F(CameraScreenTest, WithoutACameraTheControlsComeBackSoTheUserCanLeave) {
  // No capture devices: there is no still camera, the controls stay on so the user can leave, an
  // alert shows, and takePicture does nothing.
  plat::CaptureDevice::setDevices({});
  open();
  EXPECT_FALSE(screen->cameraReady());
  EXPECT_FALSE(screen->stillCamera());
  EXPECT_TRUE(screen->groupBottom()->isUserInteractionEnabled());
  EXPECT_TRUE(alertShown());
  screen->takePicture();
  EXPECT_FALSE(screen->photoPending());
}

// A simulated camera whose picture file could not be shown runs the test
// pattern; the screen tells the user why, once, not at every camera start.
TEST_F(CameraScreenTest, CameraPictureThatCouldNotBeShownIsToldOnce) {
  // The pattern source carries a reason; the alert label must read the screen's sentence followed
  // by that reason.
  auto pattern = std::make_shared<plat::TestPatternFrameSource>("The file is not a PNG or JPEG picture.");
  plat::CaptureDevice::setDevices({plat::CaptureDevice::makeCamera("back", plat::CaptureDevicePosition::Back, pattern)});
  open();
  EXPECT_TRUE(screen->cameraReady());
  ASSERT_TRUE(alertShown());
  bool told = false;
  // Walks the whole view tree for a label with exactly that text.
  std::function<void(const plat::View&)> find = [&](const plat::View& v) {
    if (auto* label = dynamic_cast<const plat::Label*>(&v))
      told = told || label->text() == "The camera picture could not be shown. The file is not a PNG or JPEG picture.";
    for (const auto& sub : v.subviews()) find(*sub);
  };
  find(*window);
  EXPECT_TRUE(told);
  // After the alert is dismissed, a second readyCameraDone shows no new one.
  window->viewWithTag(kit::VXCustomAlterView::kAlphaViewTag)->removeFromSuperview();
  screen->readyCameraDone();
  EXPECT_FALSE(alertShown());
}

TEST_F(CameraScreenTest, DeniedCameraAccessShowsTheAlertWithControlsOn) {
  // Denied video access leaves no camera but the controls on and an alert shown; TearDown sets the
  // status back to Authorized.
  plat::CaptureDevice::setAuthorizationStatus(plat::MediaType::Video, plat::CaptureAuthorizationStatus::Denied);
  open();
  EXPECT_FALSE(screen->cameraReady());
  EXPECT_TRUE(screen->groupBottom()->isUserInteractionEnabled());
  EXPECT_TRUE(alertShown());
}

// The screen listens to device turns from set-up on: a landscape turn turns
// the icons (the screen stays portrait), face up counts as portrait, and the
// notifications end with the screen.
TEST_F(CameraScreenTest, DeviceTurnsTurnTheIconsWhileTheScreenLives) {
  // A fresh Device is installed for this test and the previous one restored at its end.
  auto device = std::make_shared<plat::Device>();
  auto previousDevice = plat::Device::setCurrent(device);
  open();
  EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications());
  // LandscapeLeft sets icon orientation 3 and turns the pose button a quarter, so transform b =
  // sin 90° = 1. FaceUp counts as portrait: orientation 1 and the identity transform.
  device->setOrientation(plat::DeviceOrientation::LandscapeLeft);
  loop().advance(0.5);
  EXPECT_EQ(screen->takeIconOrient(), 3);
  EXPECT_NEAR(screen->poseButton()->transform().b, 1.0, 1e-9) << "a quarter turn";
  device->setOrientation(plat::DeviceOrientation::FaceUp);
  loop().advance(0.5);
  EXPECT_EQ(screen->takeIconOrient(), 1);
  EXPECT_EQ(screen->poseButton()->transform(), plat::AffineTransform::identity());
  // Popping and releasing the screen stops orientation notifications.
  nav->setViewControllers({nav->viewControllers().front()}, false);
  screen.reset();
  loop().advance(0.1);
  EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());
  plat::Device::setCurrent(previousDevice);
}

TEST_F(CameraScreenTest, LibraryPhotoIsSizedAndConfirmedIntoTheResultAndSavedAsAnEdit) {
  // A 3000 x 2000 library image previews in libraryPreviewFrame for 1500 x 1000, half its pixel
  // size, with the import confirm shutter. Confirming makes it the raw image, and saving adds one
  // album photo.
  auto image = plat::Image::create(3000, 2000);
  camera::VXCameraServices services;
  services.progress = progress;
  services.album = album;
  auto library = camera::VXiOS7CameraController::initWithImage(image, services);
  open(library);
  EXPECT_TRUE(screen->imageFromLibrary());
  EXPECT_EQ(screen->pixImageView()->frame(), camera::VXCameraGeometry::libraryPreviewFrame(1500, 1000, true));
  EXPECT_EQ(screen->shutterImageName(), "import_ok.png");
  screen->confirmPhotoFromLib();
  loop().advance(1.0);
  ASSERT_TRUE(screen->rawImage());
  screen->savePhoto();
  loop().advance(0.5);
  EXPECT_EQ(album->photoURLs()->size(), 1u);
}

}  // namespace camera_screen_test
