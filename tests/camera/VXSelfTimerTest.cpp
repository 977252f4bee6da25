#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/VXSelfTimer.h"
#include "camera/VXiOS7DownNumber.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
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

// Relative luminance of an sRGB pixel (0 black .. 1 white).
double luminance(const plat::RGBA8& c) {
  auto linear = [](int v8) {
    const double v = v8 / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The contrast ratio between the light and the dark of what the window shows
// in `area` (points): the 95th against the 5th percentile of luminance, so
// a few anti-aliased pixels decide nothing.
double contrastIn(const plat::Image& frame, const plat::Rect& area, double scale) {
  std::vector<double> l;
  for (int y = int(area.minY() * scale); y < int(area.maxY() * scale); ++y)
    for (int x = int(area.minX() * scale); x < int(area.maxX() * scale); ++x)
      if (x >= 0 && y >= 0 && x < frame.width() && y < frame.height()) l.push_back(luminance(frame.pixelAt(x, y)));
  if (l.empty()) return 0;
  std::sort(l.begin(), l.end());
  const double dark = l[l.size() * 5 / 100], light = l[l.size() * 95 / 100];
  return (light + 0.05) / (dark + 0.05);
}

// The count is read from a distance: frame by frame through the count-up and
// the countdown, at most one numeral is visible at any moment (the outgoing
// one leaves as a ring), and a settled numeral stands out from a white and a
// black picture alike.
TEST_F(SelfTimerTest, OneNumeralAtATimeThatReadsOverAnyPicture) {
  size_t most = 0;
  double worstAt = -1;
  auto look = [&] {
    size_t shown = 0;
    for (const auto& v : canvas->subviews())
      if (auto digit = std::dynamic_pointer_cast<camera::VXiOS7DownNumber>(v))
        if (digit->number() && digit->layer().presentation().opacity > 0.01) ++shown;
    if (shown > most) most = shown, worstAt = loop().now();
  };
  auto watch = [&](double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 120) {
      loop().advance(1.0 / 120);
      look();
    }
  };
  timer->takePhotoDown();
  watch(0.6 + 10 * 0.35);
  ASSERT_EQ(timer->downCountLeftTime(), 10);
  timer->takePhotoUp();
  watch(4.5);
  EXPECT_EQ(most, 1u) << "two numerals at once at " << worstAt;

  timer->stopDownCount();
  // A numeral as the timer shows it (alpha 0.8), over each picture.
  auto digit = std::make_shared<camera::VXiOS7DownNumber>(plat::Rect(130, 250, 60, 60));
  digit->setAlpha(0.8);
  canvas->addSubview(digit);
  for (const char* number : {"3", "10"})
    for (plat::Color picture : {plat::Color::white(), plat::Color::black()}) {
      digit->setNumber(std::string(number));
      canvas->setBackgroundColor(picture);
      plat::Compositor compositor;
      auto frame = compositor.renderView(*canvas);
      ASSERT_TRUE(frame);
      if (const char* dir = std::getenv("VEXLO_LOOK_DIR"))
        (void)frame->savePNG(std::string(dir) + "/self-timer-" + number +
                             (picture == plat::Color::white() ? "-white.png" : "-black.png"));
      const double scale = frame->width() / canvas->bounds().width();
      EXPECT_GT(contrastIn(*frame, digit->frame(), scale), 4.5)
          << number << (picture == plat::Color::white() ? " over white" : " over black");
    }
}

}  // namespace self_timer_test
