/*
 * Checks VXScreenFlash, which covers a canvas with a white view at full screen brightness and
 * fades both back together. show raises brightness to 1.0 from the 0.4 set in SetUp. fadeOut steps
 * the white's alpha down on the run loop and calls its completion once. removeFrontFlashView and
 * restoreScreenBrightness are separate so a caller can end early, and destroying the flash
 * mid-fade still returns the brightness without calling the completion.
 */
#include <gtest/gtest.h>

#include "camera/VXScreenFlash.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

namespace screen_flash_test {

using camera::VXScreenFlash;

class ScreenFlashTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    // The main screen is shared by every test, so its level is saved here and put back in
    // TearDown.
    previous_ = screen().brightness();
    screen().setBrightness(0.4);
  }
  void TearDown() override { screen().setBrightness(previous_); }
  static plat::Screen& screen() { return plat::Screen::main(); }

  std::shared_ptr<plat::View> canvas = std::make_shared<plat::View>(plat::Rect(0, 0, 320, 568));
  // Declared after canvas, so the view it draws on exists first.
  std::shared_ptr<VXScreenFlash> flash = VXScreenFlash::create(loop(), screen(), canvas);

 private:
  double previous_ = 0.5;
};

TEST_F(ScreenFlashTest, WhiteAtFullBrightnessFadesBackToTheUsersLevel) {
  flash->show();
  ASSERT_TRUE(flash->isShowing());
  EXPECT_EQ(flash->frontFlashView()->frame(), canvas->bounds());
  EXPECT_DOUBLE_EQ(screen().brightness(), 1.0);
  int done = 0;
  flash->fadeOut([&done] { ++done; });
  double lastBrightness = 1.0;
  // Each 0.03 s tick drops alpha by 0.1 and brightness tracks 0.4 + 0.6·alpha; at tick 3, alpha
  // 0.7 gives 0.82.
  for (int tick = 1; tick <= 10; ++tick) {
    loop().advance(0.03);
    const double alpha = flash->frontFlashView()->alpha();
    EXPECT_NEAR(alpha, 1.0 - 0.1 * tick, 1e-9) << tick;
    EXPECT_NEAR(screen().brightness(), 0.4 + 0.6 * alpha, 1e-9) << "brightness follows the white down";
    EXPECT_LT(screen().brightness(), lastBrightness);
    lastBrightness = screen().brightness();
  }
  EXPECT_EQ(done, 0);
  // After ten ticks alpha is 0, but the completion waits for an eleventh tick, which also removes
  // the view and restores 0.4.
  loop().advance(0.03);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(flash->isShowing());
  EXPECT_TRUE(canvas->subviews().empty());
  EXPECT_DOUBLE_EQ(screen().brightness(), 0.4);
  loop().advance(1.0);
  EXPECT_EQ(done, 1) << "the fade ends once";
}

TEST_F(ScreenFlashTest, EndingEarlyGivesTheBrightnessBackOnceAndOnlyOnce) {
  flash->show();
  flash->removeFrontFlashView();
  EXPECT_FALSE(flash->isShowing());
  EXPECT_DOUBLE_EQ(screen().brightness(), 1.0) << "removing the white leaves the brightness to the caller";
  flash->restoreScreenBrightness();
  EXPECT_DOUBLE_EQ(screen().brightness(), 0.4);
  screen().setBrightness(0.7);  // the user turns it up afterwards
  // The restore is spent after its first use, so this call leaves the user's 0.7 alone.
  flash->restoreScreenBrightness();
  EXPECT_DOUBLE_EQ(screen().brightness(), 0.7) << "a second restore must not undo the user's change";

  // The screen goes while the white is fading: brightness back, no callback.
  flash->show();
  int done = 0;
  flash->fadeOut([&done] { ++done; });
  loop().advance(0.1);
  // Dropping the last reference mid-fade restores the 0.7 saved by show, and the pending
  // completion never runs.
  flash.reset();
  EXPECT_DOUBLE_EQ(screen().brightness(), 0.7);
  loop().advance(1.0);
  EXPECT_EQ(done, 0);
}

}  // namespace screen_flash_test
