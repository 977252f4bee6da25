/*
 * Runs a live home mascot in a 320 by 568 window and checks its behaviour over simulated time. It
 * covers pupils tracking the shared accelerometer, the sway, breathing and drop animations, the
 * octopus swim and what it pauses, and eyelids driven by direct calls or real touches. The fixture
 * only places the mascot at its home-screen frame, and each test starts the animation where it
 * needs it. The destructor stops the animation and zeroes the shared accelerometer, so no tilt or
 * timer carries into the next test.
 */
#include <gtest/gtest.h>

#include "BuiltBundle.h"
#include "app/VXHomeEye.h"
#include "app/VXHomeVexlo.h"
#include "kit/VXBundleImage.h"
#include "platform/ui/Accelerometer.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <thread>
#include "support/TestEnvironment.h"

namespace {

class HomeVexloTest : public vxtest::VexloTest {
 protected:
  HomeVexloTest() {
    mascot = std::make_shared<app::VXHomeVexlo>(kit::VXBundleImage::named("home_vexlo_face.png"), 4242);
    mascot->setFrame(plat::Rect(9, 0, 305, 185));
    window->addSubview(mascot);
  }
  ~HomeVexloTest() override {
    mascot->stopAnimation();
    plat::AccelerometerSource::shared().setAcceleration({});
  }
  apptest::BuiltBundle bundle;
  std::shared_ptr<plat::Window> window = std::make_shared<plat::Window>(plat::Rect(0, 0, 320, 568));
  std::shared_ptr<app::VXHomeVexlo> mascot;
};

TEST_F(HomeVexloTest, PupilsFollowTheTilt) {
  mascot->startAnimation();
  struct Case {
    double ax, ay;
    double dx, dy;
  } cases[] = {{0, -1, 0, -12}, {0, 0, 0, 4}, {0.5, -0.75, -6, -6}, {-1, -0.5, 12, 0}};
  for (const auto& c : cases) {
    // The accelerometer's samples reach the mascot on their own queue.
    plat::AccelerometerSource::shared().setAcceleration({c.ax, c.ay, 0});
    auto& pupil = *mascot->eyes()[0]->pupilView();
    // The predicate sleeps 1 ms per poll and waits up to 3 s for eye 0's pupil to reach its
    // target; the loop below then requires every eye to match. Each eye is 60 points square, so
    // the resting centre is (30, 30). In the case (-1, -0.5), -0.5 is the curve's knee, which
    // gives dx 12 and dy 0.
    loop().advanceUntil(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return std::abs(pupil.center().x - (30 + c.dx)) < 1e-3 && std::abs(pupil.center().y - (30 + c.dy)) < 1e-3;
        },
        3.0);
    for (const auto& eye : mascot->eyes()) {
      plat::Point p = eye->pupilView()->center();
      EXPECT_NEAR(p.x, 30 + c.dx, 1e-3) << c.ax << "," << c.ay;
      EXPECT_NEAR(p.y, 30 + c.dy, 1e-3) << c.ax << "," << c.ay;
    }
  }
}

TEST_F(HomeVexloTest, OuterEyesSwayAndTheFaceBreathes) {
  mascot->startAnimation();
  EXPECT_TRUE(mascot->layer().animationForKey("VexloAnimation"));
  for (int i = 0; i < app::kMascotEyeCount; ++i) {
    bool sways = mascot->eyes()[i]->layer().animationForKey("EyeAnimation") != nullptr;
    // Eyes 0 to 3 and from 8 onward carry the sway animation, and eyes 4 to 7 do not, matching the
    // list in the geometry test.
    EXPECT_EQ(sways, i < 4 || i > 7) << "eye " << i;
  }
  for (const char* key : {"Drop Garner", "Drop Position", "Drop Alpha"})
    EXPECT_TRUE(mascot->dropView()->layer().animationForKey(key)) << key;
  EXPECT_TRUE(mascot->isBlinkPending());
  EXPECT_TRUE(mascot->isOctopusPending());
  EXPECT_TRUE(mascot->isFollowingTilt());
}

TEST_F(HomeVexloTest, OctopusSwimsPausesBlinksAndReturns) {
  mascot->startAnimation();
  // It comes within 5 to 24 s.
  ASSERT_TRUE(loop().advanceUntil([&] { return mascot->octopusView() && !mascot->octopusView()->isHidden(); }, 24.5));
  EXPECT_FALSE(mascot->isOctopusPending());
  EXPECT_FALSE(mascot->isFollowingTilt());
  for (const auto& eye : mascot->eyes()) EXPECT_TRUE(eye->pupilView()->layer().animationForKey("EyeMove"));

  // A blink due during the swim is dropped, not rescheduled.
  mascot->twinkleOneEye();
  EXPECT_FALSE(mascot->isBlinkPending());
  for (const auto& eye : mascot->eyes()) EXPECT_FALSE(eye->isLidTimerRunning());

  // 6.1 s later the swim is over. The octopus is hidden, both timers are pending again, tilt
  // following resumes and every pupil has lost its EyeMove animation.
  loop().advance(6.1);
  EXPECT_TRUE(mascot->octopusView()->isHidden());
  EXPECT_TRUE(mascot->isOctopusPending());
  EXPECT_TRUE(mascot->isBlinkPending());
  EXPECT_TRUE(mascot->isFollowingTilt());
  for (const auto& eye : mascot->eyes()) EXPECT_FALSE(eye->pupilView()->layer().animationForKey("EyeMove"));
}

TEST_F(HomeVexloTest, StopDuringSwimHidesOctopusAndCancelsTimers) {
  mascot->startAnimation();
  ASSERT_TRUE(loop().advanceUntil([&] { return mascot->octopusView() && !mascot->octopusView()->isHidden(); }, 24.5));
  mascot->stopAnimation();
  EXPECT_TRUE(mascot->octopusView()->isHidden());
  EXPECT_FALSE(mascot->isOctopusPending());
  EXPECT_FALSE(mascot->isBlinkPending());
  EXPECT_FALSE(mascot->isFollowingTilt());
  EXPECT_FALSE(mascot->layer().hasAnimations());
  EXPECT_EQ(mascot->dropView()->frame(), plat::Rect(164, 166, 4, 9));
  mascot->startAnimation();
  EXPECT_TRUE(mascot->isOctopusPending());
}

TEST_F(HomeVexloTest, EyeBlinksAndShutsUnderAFinger) {
  auto& eye = *mascot->eyes()[0];
  eye.twinkle();
  // 0.021 s into the blink the lid shows frame 1. stabEye then restarts it at frame 0 aiming at
  // frame 3. 0.1 s later the timer has stopped on the shut-lid image.
  loop().advance(0.021);
  EXPECT_EQ(eye.twinkleFrame(), 1);
  // A finger lands mid-blink: the lid restarts at frame 0 towards 3, same timer.
  eye.stabEye();
  EXPECT_EQ(eye.twinkleFrame(), 0);
  EXPECT_EQ(eye.totalFrame(), 3);
  loop().advance(0.1);
  EXPECT_FALSE(eye.isLidTimerRunning());
  EXPECT_FALSE(eye.twinkleView()->isHidden());  // shut
  EXPECT_EQ(eye.twinkleView()->image(), kit::VXBundleImage::named("home_eyeblid_03.png"));
  // Lifting it opens the lid and flashes the blood.
  eye.openEye();
  ASSERT_TRUE(eye.bloodView());
  loop().advance(0.1);
  EXPECT_TRUE(eye.twinkleView()->isHidden());
  loop().advance(2.0);
  EXPECT_NEAR(eye.bloodView()->alpha(), 0, 1e-9);
}

}  // namespace

namespace {

TEST_F(HomeVexloTest, AFingerOnAnEyeShutsItAndBlocksBlinks) {
  auto& eye = *mascot->eyes()[0];
  // The eye's middle, (30, 30) in its own coordinates, is converted to window coordinates so the
  // touch is sent through the window and not straight to the eye.
  plat::Point p = eye.convertPointTo({30, 30}, window.get());
  window->sendTouches({{0, p, plat::TouchPhase::Began}});
  EXPECT_EQ(eye.totalFrame(), 3);
  loop().advance(0.1);
  eye.twinkle();  // ignored while touched
  EXPECT_FALSE(eye.isLidTimerRunning());
  EXPECT_FALSE(eye.twinkleView()->isHidden());
  window->sendTouches({{0, p, plat::TouchPhase::Ended}});
  // Lifting the finger raises the target to frame 6, so the lid runs past shut to open and is
  // hidden 0.1 s later; only after that does twinkle start the lid timer again.
  EXPECT_EQ(eye.totalFrame(), 6);
  loop().advance(0.1);
  EXPECT_TRUE(eye.twinkleView()->isHidden());
  eye.twinkle();  // blinks again once the finger is gone
  EXPECT_TRUE(eye.isLidTimerRunning());
}

}  // namespace
