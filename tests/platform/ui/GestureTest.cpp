/*
 * Exercises gesture recognisers attached to one full-screen Probe view in the fixture's window:
 * taps, double taps, long presses, pans, pinch with rotation, swipes and delegate gating. Each
 * test attaches recognisers through attach(), whose target appends every reported state to a log
 * owned by the test. It then drives synthetic touches with tap, drag or window->sendTouches and
 * moves the fixture's virtual clock with loop().advance. Assertions compare the state logs with
 * expected sequences, and use Probe's touch list to tell whether the view kept its touches or lost
 * them to a recognising gesture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/ui/Control.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

using namespace plat;

namespace {

// Records the states its recogniser reported and the touches the view saw.
struct Probe : View {
  // Phase names in arrival order; tests compare the whole sequence or only its last entry.
  std::vector<std::string> touches;
  // The frame matches the phone's 320 x 568 points, so every touch the tests send lands inside the
  // probe.
  Probe() : View(Rect(0, 0, 320, 568)) {}
  void touchesBegan(const TouchSet&, const Event&) override { touches.push_back("began"); }
  void touchesMoved(const TouchSet&, const Event&) override { touches.push_back("moved"); }
  void touchesEnded(const TouchSet&, const Event&) override { touches.push_back("ended"); }
  void touchesCancelled(const TouchSet&, const Event&) override { touches.push_back("cancelled"); }
};

class GestureTest : public vxtest::UiTest {
 protected:
  // The base SetUp runs first because it provides the window the probe is added to.
  void SetUp() override {
    UiTest::SetUp();
    probe = std::make_shared<Probe>();
    window->addSubview(probe);
  }
  template <typename G>
  std::shared_ptr<G> attach(std::vector<GestureState>* log) {
    auto g = std::make_shared<G>();
    g->addTarget(this, [log](GestureRecognizer& r) { log->push_back(r.state()); });
    probe->addGestureRecognizer(g);
    return g;
  }
  std::shared_ptr<Probe> probe;
};

using S = GestureState;

// A recognised tap reports only Ended, and the view's touch sequence finishes with cancelled
// instead of ended.
TEST_F(GestureTest, TapRecognisesAndCancelsTheViewsTouches) {
  std::vector<S> log;
  auto tapRec = attach<TapGestureRecognizer>(&log);
  tap({100, 100});
  EXPECT_EQ(log, (std::vector<S>{S::Ended}));
  EXPECT_EQ(probe->touches, (std::vector<std::string>{"began", "cancelled"}));
  EXPECT_EQ(tapRec->state(), S::Possible);  // ready for the next one
  log.clear();
  // 60 points of movement is beyond what a tap allows, so the recogniser stays silent.
  drag({100, 100}, {100, 160});  // moved too far: no tap
  EXPECT_TRUE(log.empty());
}

// Second taps 0.1 s later and 2 points away complete a double tap; 0.5 s later they do not, so the
// time limit lies between the two.
TEST_F(GestureTest, DoubleTapNeedsTheSecondTapSoon) {
  std::vector<S> log;
  auto g = attach<TapGestureRecognizer>(&log);
  g->setNumberOfTapsRequired(2);
  tap({50, 50});
  EXPECT_TRUE(log.empty());
  loop().advance(0.1);
  tap({52, 50});
  EXPECT_EQ(log, (std::vector<S>{S::Ended}));
  log.clear();
  tap({50, 50});
  loop().advance(0.5);
  tap({50, 50});
  EXPECT_TRUE(log.empty());
}

// With a 3 s duration nothing happens at 2.9 s and Began arrives by 3.1 s. A 4-point move after it
// has begun reports Changed, but a 30-point move before the duration fails the press, so even a 4
// s wait reports nothing.
TEST_F(GestureTest, LongPressBeginsAfterItsDurationAndFailsWhenMoved) {
  std::vector<S> log;
  auto g = attach<LongPressGestureRecognizer>(&log);
  g->setMinimumPressDuration(3.0);
  window->sendTouches({{0, {100, 100}, TouchPhase::Began}});
  loop().advance(2.9);
  EXPECT_TRUE(log.empty());
  loop().advance(0.2);
  EXPECT_EQ(log, (std::vector<S>{S::Began}));
  window->sendTouches({{0, {104, 100}, TouchPhase::Moved}});
  window->sendTouches({{0, {104, 100}, TouchPhase::Ended}});
  EXPECT_EQ(log, (std::vector<S>{S::Began, S::Changed, S::Ended}));
  log.clear();
  window->sendTouches({{0, {100, 100}, TouchPhase::Began}});
  window->sendTouches({{0, {130, 100}, TouchPhase::Moved}});
  loop().advance(4);
  window->sendTouches({{0, {130, 100}, TouchPhase::Ended}});
  EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, PanReportsTranslationAndVelocity) {
  std::vector<S> log;
  auto pan = attach<PanGestureRecognizer>(&log);
  std::vector<Point> translations;
  // Targets keyed by different pointers coexist, and each one is called on every state change.
  pan->addTarget(&translations, [&](GestureRecognizer&) { translations.push_back(pan->translationInView(probe.get())); });
  Point v;
  pan->addTarget(&v, [&](GestureRecognizer& g) {
    if (g.state() == S::Ended) v = pan->velocityInView(probe.get());
  });
  // Worked number: 10 steps of 0.01 s over 100 points gives 1000 points per second; the tolerance
  // of 50 leaves room for how velocity is sampled.
  drag({100, 100}, {200, 100}, 10, 0.01);  // 100 points in 0.1 s
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), S::Began);
  EXPECT_EQ(log.back(), S::Ended);
  EXPECT_NEAR(translations.back().x, 100, 1e-9);
  EXPECT_NEAR(translations.back().y, 0, 1e-9);
  EXPECT_NEAR(v.x, 1000, 50);
  // Translation in a scaled view is in that view's units.
  probe->setTransform(AffineTransform::scaling(2, 2));
  translations.clear();
  drag({100, 100}, {150, 100}, 5, 0.01);
  EXPECT_NEAR(translations.back().x, 25, 1e-9);
}

// Lets a pan begin only when its horizontal translation, measured in window coordinates through
// nullptr, is at least as large as the vertical one. The static_cast requires that it is only ever
// set on a PanGestureRecognizer.
struct OnlyHorizontal : GestureRecognizerDelegate {
  bool gestureRecognizerShouldBegin(GestureRecognizer& g) override {
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    Point t = pan.translationInView(nullptr);
    return std::fabs(t.x) >= std::fabs(t.y);
  }
  bool refuse = false;
  // Setting refuse keeps every touch away from the recogniser.
  bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) override { return !refuse; }
};

TEST_F(GestureTest, DelegateHooksGateBeginningAndReceiving) {
  std::vector<S> log;
  auto pan = attach<PanGestureRecognizer>(&log);
  OnlyHorizontal d;
  pan->setDelegate(&d);
  // A purely vertical drag is refused at the begin check, so the pan never reports and the view's
  // touches end normally.
  drag({100, 100}, {100, 200});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(probe->touches.back(), "ended");  // the view kept its touches
  // 100 across against 10 down passes the horizontal check.
  drag({100, 100}, {200, 110});
  EXPECT_FALSE(log.empty());
  log.clear();
  d.refuse = true;
  drag({100, 100}, {200, 110});
  EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, RecognisingPanFailsTapAndSimultaneousPinchAndRotation) {
  std::vector<S> tapLog, panLog, pinchLog, rotLog;
  attach<TapGestureRecognizer>(&tapLog);
  attach<PanGestureRecognizer>(&panLog);
  drag({100, 100}, {160, 100});
  EXPECT_TRUE(tapLog.empty());
  EXPECT_FALSE(panLog.empty());

  // Index 0 is taken twice because the first removal shifts the second recogniser into that slot,
  // which removes both tap and pan.
  probe->removeGestureRecognizer(probe->gestureRecognizers()[0].get());
  probe->removeGestureRecognizer(probe->gestureRecognizers()[0].get());
  auto pinch = attach<PinchGestureRecognizer>(&pinchLog);
  auto rot = attach<RotationGestureRecognizer>(&rotLog);
  struct Both : GestureRecognizerDelegate {
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return true; }
  } both;
  // Only the pinch gets the delegate, and that alone lets rotation be recognised alongside it.
  pinch->setDelegate(&both);
  // Two fingers 100 apart spread to 200 apart while turning a quarter.
  window->sendTouches({{0, {110, 300}, TouchPhase::Began}, {1, {210, 300}, TouchPhase::Began}});
  for (int i = 1; i <= 10; ++i) {
    loop().advance(0.016);
    // Worked trace: at i = 10, a = pi/2 and r = 100, so the fingers sit at (160, 200) and (160,
    // 400). They are 200 apart against the starting 100, which gives scale 2 and a quarter turn.
    double a = M_PI / 2 * i / 10, r = 50 + 50.0 * i / 10;
    window->sendTouches({{0, {160 - r * std::cos(a), 300 - r * std::sin(a)}, TouchPhase::Moved},
                         {1, {160 + r * std::cos(a), 300 + r * std::sin(a)}, TouchPhase::Moved}});
    if (i == 10) {
      EXPECT_NEAR(pinch->scale(), 2.0, 1e-9);
      EXPECT_NEAR(rot->rotation(), M_PI / 2, 1e-9);
    }
  }
  // The touches end where the last move put them, so ending adds no further scale or turn.
  window->sendTouches({{0, {160, 200}, TouchPhase::Ended}, {1, {160, 400}, TouchPhase::Ended}});
  EXPECT_EQ(pinchLog.front(), S::Began);
  EXPECT_EQ(pinchLog.back(), S::Ended);
  EXPECT_EQ(rotLog.front(), S::Began);
  EXPECT_EQ(rotLog.back(), S::Ended);
}

// Because the handler resets scale to 1 after each reading, each value is relative to the previous
// step: 150/100 = 1.5, then 200/150.
TEST_F(GestureTest, PinchScaleResetsRelativeToNow) {
  std::vector<S> log;
  auto pinch = attach<PinchGestureRecognizer>(&log);
  std::vector<double> seen;
  pinch->addTarget(&seen, [&](GestureRecognizer&) {
    seen.push_back(pinch->scale());
    pinch->setScale(1.0);  // as overlay handlers do: apply the step, then reset
  });
  window->sendTouches({{0, {100, 300}, TouchPhase::Began}, {1, {200, 300}, TouchPhase::Began}});
  window->sendTouches({{0, {75, 300}, TouchPhase::Moved}, {1, {225, 300}, TouchPhase::Moved}});  // 1.5x
  window->sendTouches({{0, {50, 300}, TouchPhase::Moved}, {1, {250, 300}, TouchPhase::Moved}});  // 200/150
  window->sendTouches({{0, {50, 300}, TouchPhase::Ended}, {1, {250, 300}, TouchPhase::Ended}});
  ASSERT_GE(seen.size(), 2u);
  EXPECT_NEAR(seen[0], 1.5, 1e-9);
  EXPECT_NEAR(seen[1], 200.0 / 150.0, 1e-9);
}

// A 100-point leftward drag in 6 steps of 0.02 s, with 5 points of vertical drift, is a left
// swipe; the same drag rightwards is ignored.
TEST_F(GestureTest, SwipeInItsDirectionOnly) {
  std::vector<S> log;
  auto swipe = attach<SwipeGestureRecognizer>(&log);
  swipe->setDirection(kSwipeDirectionLeft);
  drag({200, 100}, {100, 105}, 6, 0.02);
  EXPECT_EQ(log, (std::vector<S>{S::Ended}));
  log.clear();
  drag({100, 100}, {200, 105}, 6, 0.02);
  EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, RecognisersOnAncestorsSeeTouchesOfSubviews) {
  std::vector<S> log;
  attach<TapGestureRecognizer>(&log);
  // The control covers (10, 10) to (60, 60) inside the probe, so a tap at (20, 20) hits it while
  // the probe's recogniser still sees the touch.
  auto button = std::make_shared<Control>(Rect(10, 10, 50, 50));
  probe->addSubview(button);
  int ups = 0;
  button->addTarget(this, [&](Control&) { ++ups; }, kControlEventTouchUpInside);
  tap({20, 20});
  EXPECT_EQ(log, (std::vector<S>{S::Ended}));
  EXPECT_EQ(ups, 0);  // the tap took the touch from the control
}

}  // namespace
