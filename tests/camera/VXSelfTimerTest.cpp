#include <gtest/gtest.h>

#include <cmath>

#include "camera/VXSelfTimer.h"
#include "camera/VXiOS7DownNumber.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

namespace self_timer_test {

using camera::VXSelfTimer;

// A bare canvas with the camera screen's bars (bottom bar at 466, top bar's
// bottom at 58) and a host that counts how often the countdown fired.
class SelfTimerTest : public vxtest::VexloTest {
 protected:
  std::shared_ptr<plat::View> canvas = std::make_shared<plat::View>(plat::Rect(0, 0, 320, 568));
  int fired = 0;
  bool locked = false;
  int orientation = 1;
  std::shared_ptr<VXSelfTimer> timer = make(canvas);

  std::shared_ptr<VXSelfTimer> make(const std::shared_ptr<plat::View>& on) {
    VXSelfTimer::Host host;
    host.locked = [this] { return locked; };
    host.fired = [this] { ++fired; };
    host.bottomBarTop = [] { return 466.0; };
    host.topBarBottom = [] { return 58.0; };
    host.orientation = [this] { return orientation; };
    return VXSelfTimer::create(loop(), on, std::move(host));
  }
  // Holds the shutter until the count-up has reached 10.
  void holdToTen() {
    timer->takePhotoDown();
    loop().advance(0.6);
    for (int i = 0; i < 10; ++i) loop().advance(0.35);
  }
  size_t digitsOnCanvas() const {
    size_t n = 0;
    for (const auto& v : canvas->subviews())
      if (std::dynamic_pointer_cast<camera::VXiOS7DownNumber>(v)) ++n;
    return n;
  }
};

TEST_F(SelfTimerTest, HoldCountsUpToTenAndReleaseCountsDownAndFiresOnce) {
  timer->takePhotoDown();
  loop().advance(0.59);
  EXPECT_FALSE(timer->downCountState()) << "a hold shorter than 0.6 s arms nothing";
  EXPECT_EQ(digitsOnCanvas(), 0u);
  timer->stopDownCount();

  holdToTen();
  ASSERT_TRUE(timer->downCountState());
  EXPECT_EQ(timer->downCountLeftTime(), 10);
  loop().advance(2.0);
  EXPECT_EQ(timer->downCountLeftTime(), 10) << "the count-up stops at 10";
  ASSERT_TRUE(timer->currentNumber());
  EXPECT_EQ(timer->currentNumber()->number(), std::optional<std::string>("10"));
  loop().advance(1.0);  // let the rise settle
  EXPECT_NEAR(timer->currentNumber()->frame().y(), 58, 1e-6) << "at 10 the digit reaches the top bar";

  timer->takePhotoUp();
  for (int left = 9; left >= 1; --left) {
    loop().advance(1.0);
    EXPECT_EQ(timer->downCountLeftTime(), left);
  }
  EXPECT_EQ(fired, 0);
  loop().advance(1.0);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->downCountState());
  EXPECT_EQ(digitsOnCanvas(), 0u) << "the digits go with the count";
  loop().advance(5.0);
  EXPECT_EQ(fired, 1) << "fires once";
}

TEST_F(SelfTimerTest, StoppingLockingOrLosingTheTimerNeverFires) {
  // Stopped in the middle of the countdown.
  holdToTen();
  timer->takePhotoUp();
  loop().advance(3.5);
  timer->stopDownCount();
  EXPECT_EQ(digitsOnCanvas(), 0u);
  loop().advance(12);
  EXPECT_EQ(fired, 0);

  // Behind the rate gate a hold never arms.
  locked = true;
  timer->takePhotoDown();
  loop().advance(2.0);
  EXPECT_FALSE(timer->downCountState());
  locked = false;

  // The screen went away while counting down: its timers hold it weakly.
  holdToTen();
  timer->takePhotoUp();
  timer.reset();
  loop().advance(12);
  EXPECT_EQ(fired, 0);
}

TEST_F(SelfTimerTest, DigitsTurnWithThePhoneAndCountingGoesOnWithoutACanvas) {
  const struct {
    int orientation;
    double angle;
  } turns[] = {{1, 0}, {3, M_PI / 2}, {4, -M_PI / 2}};
  for (const auto& t : turns) {
    orientation = t.orientation;
    timer->takePhotoDown();
    loop().advance(0.6);
    ASSERT_TRUE(timer->currentNumber());
    const plat::AffineTransform m = timer->currentNumber()->transform();
    EXPECT_NEAR(std::atan2(m.b, m.a), t.angle, 1e-9) << t.orientation;
    timer->stopDownCount();
  }

  auto gone = std::make_shared<plat::View>(plat::Rect(0, 0, 320, 568));
  auto orphan = make(gone);
  gone.reset();
  orphan->takePhotoDown();
  loop().advance(0.6);
  EXPECT_TRUE(orphan->downCountState());
  EXPECT_FALSE(orphan->currentNumber());
  orphan->takePhotoUp();
  loop().advance(3.0);
  EXPECT_EQ(fired, 1) << "a count without digits still fires";
}

}  // namespace self_timer_test
