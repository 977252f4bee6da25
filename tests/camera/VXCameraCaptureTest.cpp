/*
 * Tests VXCameraCapture with a recording FakeHost and a real VXScreenFlash over a phone-sized
 * canvas, with time driven only by loop().advance. The host holds each started shot's callback
 * until the test calls it, possibly from another thread, and the capture hands results over on the
 * loop. The fixture sets screen brightness to 0.4 so that raising it to 1.0 for the front flash,
 * and restoring it, can be seen; TearDown puts back the earlier level. The cases cover hand-over,
 * the guard timeout and late answers, failures, flash fading, and when shooting is allowed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "camera/VXCameraCapture.h"
#include "camera/VXScreenFlash.h"
#include "pix/PixImage.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

namespace camera_capture_test {

using camera::VXCameraCapture;
using camera::VXCameraCaptureHost;
using camera::VXScreenFlash;

// The camera screen as the capture sees it: every answer settable, every
// call recorded, and the camera's answers held until the test gives them.
class FakeHost : public VXCameraCaptureHost {
 public:
  // The defaults allow a plain shutter shot: camera ready, shutter on, not in library mode, no
  // flash, no rate gate, and a camera chain present.
  bool ready = true, library = false, shutter = true, wantsFlash = false, gated = false, hasChain = true;
  std::vector<bool> controls;  // each captureControlsEnabled call
  std::vector<Shot> shots;     // each capture started, unanswered
  std::vector<std::shared_ptr<pix::PixImage>> taken;
  std::vector<std::string> failures;
  int finished = 0, gatePrompts = 0;

  bool captureCameraReady() const override { return ready; }
  bool captureFromLibrary() const override { return library; }
  bool captureShutterEnabled() const override { return shutter; }
  bool captureWantsScreenFlash() const override { return wantsFlash; }
  // Prompts are counted only when gated, and a true answer means the gate holds the shot back.
  bool captureRateGate() override {
    if (gated) ++gatePrompts;
    return gated;
  }
  void captureControlsEnabled(bool enabled) override { controls.push_back(enabled); }
  // Without a chain the fake reports that no shot could start; otherwise it keeps the shot's
  // callback, unanswered, for the test to call.
  bool captureShoot(Shot shot) override {
    if (!hasChain) return false;
    shots.push_back(std::move(shot));
    return true;
  }
  void captureTaken(const std::shared_ptr<pix::PixImage>& image) override { taken.push_back(image); }
  void captureFailed(const plat::Error& error) override { failures.push_back(error.localizedDescription()); }
  void captureFinished() override { ++finished; }
};

std::shared_ptr<pix::PixImage> photo() { return std::make_shared<pix::PixImage>(4, 3); }

class CameraCaptureTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    previousBrightness_ = screen().brightness();
    screen().setBrightness(0.4);
  }
  void TearDown() override {
    // The capture is released before brightness is restored, so anything it does as it goes
    // happens first.
    capture.reset();
    screen().setBrightness(previousBrightness_);
  }
  static plat::Screen& screen() { return plat::Screen::main(); }

  FakeHost host;
  std::shared_ptr<plat::View> canvas = std::make_shared<plat::View>(plat::Rect(0, 0, 320, 568));
  // host and canvas are declared earlier, so they are built before the capture and outlive it.
  std::shared_ptr<VXCameraCapture> capture =
      VXCameraCapture::create(loop(), host, VXScreenFlash::create(loop(), screen(), canvas));

 private:
  double previousBrightness_ = 0.5;
};

TEST_F(CameraCaptureTest, PhotoFromAnotherThreadIsHandedOverOnTheLoopAndTheGuardStands) {
  capture->takePicture();
  ASSERT_EQ(host.shots.size(), 1u);
  EXPECT_TRUE(capture->photoPending());
  EXPECT_TRUE(capture->guardArmed());
  EXPECT_EQ(host.controls, std::vector<bool>{false}) << "controls locked while the photo is taken";

  auto image = photo();
  // join ensures the other thread's answer has been given before the checks below.
  std::thread camera([&] { host.shots[0](image, std::nullopt); });
  camera.join();
  EXPECT_TRUE(host.taken.empty()) << "the answer waits for the main loop";
  // Advancing by zero runs the hand-over queued on the loop.
  loop().advance(0);
  ASSERT_EQ(host.taken.size(), 1u);
  EXPECT_EQ(host.taken[0], image);
  EXPECT_FALSE(capture->photoPending());
  // captureFinished comes a moment after the hand-over, by 0.01 s.
  EXPECT_EQ(host.finished, 0);
  loop().advance(0.01);
  EXPECT_EQ(host.finished, 1);
  EXPECT_FALSE(capture->guardArmed());
  loop().advance(VXCameraCapture::kGuardSeconds + 1);
  // Only the initial lock is recorded; once the hand-over disarms the guard, nothing unlocks the
  // controls.
  EXPECT_EQ(host.controls, std::vector<bool>{false}) << "the guard is gone with the hand-over";
  EXPECT_EQ(host.finished, 1);
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(CameraCaptureTest, GuardGivesUpAndDropsTheLateAnswerWhileANewerCaptureStillLands) {
  host.wantsFlash = true;
  capture->takePicture();
  EXPECT_TRUE(host.shots.empty()) << "the picture waits 0.3 s under the white screen";
  EXPECT_DOUBLE_EQ(screen().brightness(), 1.0);
  loop().advance(0.3);
  ASSERT_EQ(host.shots.size(), 1u);

  // The guard counts from when the shot starts at 0.3 s: it is still pending at 0.3 +
  // kGuardSeconds - 0.1 and has fired 0.1 s later.
  loop().advance(VXCameraCapture::kGuardSeconds - 0.1);
  EXPECT_TRUE(capture->photoPending());
  loop().advance(0.1);
  EXPECT_FALSE(capture->photoPending());
  EXPECT_EQ(host.controls, (std::vector<bool>{false, true})) << "the controls come back";
  EXPECT_FALSE(capture->frontFlashView()) << "the white screen goes with the guard";
  EXPECT_DOUBLE_EQ(screen().brightness(), 0.4);

  host.wantsFlash = false;
  capture->takePicture();
  ASSERT_EQ(host.shots.size(), 2u);
  // The first, abandoned capture answers now; its photo must be dropped without touching the
  // second capture.
  host.shots[0](photo(), std::nullopt);  // the abandoned capture answers late
  loop().advance(1.0);
  EXPECT_TRUE(host.taken.empty());
  EXPECT_EQ(host.finished, 0);
  EXPECT_TRUE(capture->photoPending()) << "the late answer must not end the newer capture";

  auto image = photo();
  // Answered on the main thread this time; the 0.1 s advance covers both the hand-over and the
  // 0.01 s finish.
  host.shots[1](image, std::nullopt);
  loop().advance(0.1);
  EXPECT_EQ(host.taken, std::vector<std::shared_ptr<pix::PixImage>>{image});
  EXPECT_EQ(host.finished, 1);
}

// Each case gets a fresh host and capture, so records from one case cannot mix with another. The
// 0.3 s advance passes the flash delay before the shot starts.
TEST_F(CameraCaptureTest, FailedCaptureUnlocksTheControlsAndTellsTheUser) {
  struct Case {
    const char* name;
    bool hasChain;
    std::optional<plat::Error> error;
    std::shared_ptr<pix::PixImage> image;
  };
  const std::vector<Case> cases = {
      {"camera error", true, plat::Error::withDescription("test", 1, "sensor fault"), nullptr},
      {"no picture", true, std::nullopt, nullptr},
      {"empty picture", true, std::nullopt, std::make_shared<pix::PixImage>(0, 0)},
      {"no camera chain", false, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    FakeHost fresh;
    fresh.wantsFlash = true;
    fresh.hasChain = c.hasChain;
    auto subject = VXCameraCapture::create(loop(), fresh, VXScreenFlash::create(loop(), screen(), canvas));
    subject->takePicture();
    loop().advance(0.3);
    if (c.hasChain) {
      ASSERT_EQ(fresh.shots.size(), 1u) << c.name;
      fresh.shots[0](c.image, c.error);
      loop().advance(0);
    }
    // Every case, including a missing chain where no shot ever starts, reports exactly one
    // failure.
    EXPECT_EQ(fresh.failures.size(), 1u) << c.name;
    if (c.error) {
      EXPECT_EQ(fresh.failures[0], "sensor fault");
    }
    EXPECT_EQ(fresh.controls, (std::vector<bool>{false, true})) << c.name;
    EXPECT_FALSE(subject->photoPending()) << c.name;
    EXPECT_FALSE(subject->guardArmed()) << c.name;
    EXPECT_FALSE(subject->frontFlashView()) << c.name;
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.4) << c.name;
    // Advancing past the guard time shows that no guard is left to unlock the controls a second
    // time.
    loop().advance(VXCameraCapture::kGuardSeconds + 1);
    EXPECT_TRUE(fresh.taken.empty()) << c.name;
    EXPECT_EQ(fresh.finished, 0) << c.name;
    EXPECT_EQ(fresh.controls.size(), 2u) << c.name << ": no guard left to fire";
  }
}

TEST_F(CameraCaptureTest, FrontFlashFadesBeforeTheHandOver) {
  host.wantsFlash = true;
  capture->takePicture();
  loop().advance(0.3);
  ASSERT_EQ(host.shots.size(), 1u);
  host.shots[0](photo(), std::nullopt);
  loop().advance(0);
  ASSERT_EQ(host.taken.size(), 1u);
  // The fade lasts between 0.2 and 0.4 s after the hand-over, and captureFinished waits for it to
  // end.
  loop().advance(0.2);
  EXPECT_EQ(host.finished, 0) << "still fading";
  EXPECT_TRUE(capture->frontFlashView());
  loop().advance(0.2);
  EXPECT_EQ(host.finished, 1);
  EXPECT_FALSE(capture->frontFlashView());
  EXPECT_DOUBLE_EQ(screen().brightness(), 0.4);
}

TEST_F(CameraCaptureTest, ShutterAndSelfTimerShootOnlyWhenAPhotoCanBeTaken) {
  struct Case {
    const char* name;
    bool ready, gated, library, shutter, flashShowing, selfTimer, shoots;
  };
  // Fields after the name: ready, gated, library, shutter, flashShowing, selfTimer, shoots.
  const std::vector<Case> cases = {
      {"shutter", true, false, false, true, false, false, true},
      {"camera not ready", false, false, false, true, false, false, false},
      {"behind the rate gate", true, true, false, true, false, false, false},
      {"white screen still up", true, false, false, true, true, false, false},
      {"self-timer", true, false, false, true, false, true, true},
      {"self-timer, shutter locked", true, false, false, false, false, true, false},
      {"self-timer in library mode", true, false, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    FakeHost fresh;
    fresh.ready = c.ready;
    fresh.gated = c.gated;
    fresh.library = c.library;
    fresh.shutter = c.shutter;
    auto flash = VXScreenFlash::create(loop(), screen(), canvas);
    auto subject = VXCameraCapture::create(loop(), fresh, flash);
    // A white screen already up blocks a new shot.
    if (c.flashShowing) flash->show();
    if (c.selfTimer) subject->selfTimerFired();
    else subject->takePicture();
    EXPECT_EQ(fresh.shots.size(), c.shoots ? 1u : 0u) << c.name;
    EXPECT_EQ(subject->photoPending(), c.shoots) << c.name;
    // The gate is asked only in the gated case; the fake counts nothing when it is not gated.
    EXPECT_EQ(fresh.gatePrompts, c.gated ? 1 : 0) << c.name;
    // A shot counts as a self-portrait only when the self-timer started it.
    EXPECT_EQ(subject->selfPortrait(), c.selfTimer && c.shoots) << c.name;
    if (c.shoots) {
      // While a photo is pending, neither the shutter nor the self-timer starts a second capture.
      subject->takePicture();
      subject->selfTimerFired();
      EXPECT_EQ(fresh.shots.size(), 1u) << c.name << ": one capture at a time";
    }
    // Takes the white screen down and restores brightness so the next case starts from 0.4.
    flash->removeFrontFlashView();
    flash->restoreScreenBrightness();
  }
}

}  // namespace camera_capture_test
