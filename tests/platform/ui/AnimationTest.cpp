/*
 * Tests the layer animation system by adding animations to layers and sampling the layer's
 * presentation at chosen times on the fixture's run loop. Advancing that loop is what delivers
 * delegate stops, completion handlers and removal on completion. Times are taken relative to
 * `now()` read right after `addAnimation`, and the expected values show that an added animation
 * begins at the current loop time. The cases cover timing curves, keyframe segments, fill modes,
 * repeating and autoreversing, which stored copy a delegate hears of, and the block and
 * begin/commit forms on `View`.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "UiFixture.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

using namespace plat;

namespace {

class AnimationTest : public vxtest::UiTest {
 protected:
  // Every expected time below is an offset from this clock, which moves only when a test advances
  // the loop.
  double now() { return loop().now(); }
  // Reads the presentation computed for time t. `std::get` throws `std::bad_variant_access` if the
  // key's value is not a double.
  double at(Layer& l, const std::string& key, double t) { return std::get<double>(l.presentationAt(t).value(key)); }
};

// Keeps every stop in arrival order, with the animation's address and its finished flag, so a test
// can tell which stored copy stopped and how.
struct Recorder : AnimationDelegate {
  std::vector<std::pair<Animation*, bool>> stops;
  void animationDidStop(Animation& a, bool finished) override { stops.push_back({&a, finished}); }
};

TEST(TimingFunctionTest, CurvesMatchTheirControlPoints) {
  struct Case {
    TimingFunction f;
    double t, expected;
  } cases[] = {
      {TimingFunction::linear(), 0.3, 0.3},
      {TimingFunction::easeInEaseOut(), 0.5, 0.5},
      {TimingFunction::easeIn(), 0.5, 0.3153},
      {TimingFunction::easeOut(), 0.5, 0.6847},
      {TimingFunction::defaultFunction(), 0.5, 0.8024},
      {TimingFunction::easeOut(), 0.0, 0.0},
      {TimingFunction::easeOut(), 1.0, 1.0},
  };
  // The tolerance allows for expected values rounded to four places. The easeIn and easeOut
  // midpoints sum to 1, as mirrored curves should.
  for (const auto& c : cases) EXPECT_NEAR(c.f.evaluate(c.t), c.expected, 2e-3) << c.t;
}

TEST_F(AnimationTest, KeyframesHoldOutsideKeyTimesAndEaseEachSegment) {
  // The drop's fall: holds, falls with ease-in, snaps back.
  auto layer = Layer::create();
  layer->setPosition({10, 100});
  auto a = KeyframeAnimation::make("position.y");
  a->setValues({108.0, 108.0, 500.0, 108.0});
  // Over 10 s these key times give three segments: 0–6 s holds 108, 6–8 s falls to 500, and 8–8.1
  // s returns to 108. At 7 s the second segment is half done, so y = 108 + 392·easeIn(0.5).
  a->setKeyTimes({0, 0.6, 0.8, 0.81});
  a->setTimingFunctions({TimingFunction::easeIn(), TimingFunction::easeIn(), TimingFunction::easeIn()});
  a->setDuration(10.0);
  a->setFillMode(FillMode::Forwards);
  layer->addAnimation(a, "Drop Position");
  double t0 = now();
  struct Row {
    double t, y;
  } rows[] = {
      {0.0, 108.0}, {3.0, 108.0}, {6.0, 108.0},
      {7.0, 108.0 + 392.0 * TimingFunction::easeIn().evaluate(0.5)},
      {8.0, 500.0}, {8.05, 500.0 + (108.0 - 500.0) * TimingFunction::easeIn().evaluate(0.5)},
      {8.1, 108.0}, {9.5, 108.0},  // after the last key time the last value holds
  };
  // 8.05 s is the midpoint of the 0.1 s third segment, so easeIn(0.5) applies again, this time
  // going from 500 back to 108.
  for (const auto& r : rows) EXPECT_NEAR(at(*layer, "position.y", t0 + r.t), r.y, 1e-6) << "t=" << r.t;
}

// A frame asks for an animated layer's presentation at the same time again
// and again; whatever changes in between (a model value under the
// animation, an animation added, removed or ended) shows in the next answer
// for that same time.
TEST_F(AnimationTest, APresentationAskedAgainAtTheSameTimeShowsEveryChangeSince) {
  auto layer = Layer::create();
  layer->setPosition({10, 100});
  layer->setOpacity(1.0);
  auto slide = BasicAnimation::make("position.x");
  slide->setFromValue(0.0);
  slide->setToValue(100.0);
  slide->setDuration(1.0);
  layer->addAnimation(slide, "slide");
  // t is halfway through the 1 s slide, so x reads 50 whatever the model x is, until the slide
  // goes.
  const double t = now() + 0.5;
  auto fade = BasicAnimation::make("opacity");
  fade->setFromValue(0.0);
  fade->setToValue(0.4);
  fade->setDuration(1.0);
  struct Change {
    std::function<void()> make;
    double x, y, opacity;  // at t afterwards
  };
  // The changes apply cumulatively in order. Once the fade is added, opacity at t is its midpoint,
  // 0.2. After removeAllAnimations, opacity returns to the model's 0.5.
  const Change changes[] = {
      {[] {}, 50, 100, 1.0},
      {[&] { layer->setPosition({10, 200}); }, 50, 200, 1.0},       // the model under the slide
      {[&] { layer->setOpacity(0.5); }, 50, 200, 0.5},
      {[&] { layer->addAnimation(fade, "fade"); }, 50, 200, 0.2},    // another animation
      {[&] { layer->removeAnimationForKey("slide"); }, 10, 200, 0.2},
      {[&] { layer->removeAllAnimations(); }, 10, 200, 0.5},
      {[&] { layer->addAnimation(slide, "slide"); }, 10, 200, 0.5},  // begins now: t is in its first half
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    // Asked before the change, at t and at another time, as a frame does.
    at(*layer, "position.x", t);
    at(*layer, "position.x", t - 0.25);
    changes[i].make();
    // For the re-added slide, x is derived from the current time rather than fixed at 50, so the
    // check holds wherever that slide begins.
    const double x = i + 1 == std::size(changes) ? 100.0 * (t - now()) / 1.0 : changes[i].x;
    EXPECT_NEAR(at(*layer, "position.x", t), x, 1e-9);
    EXPECT_NEAR(at(*layer, "position.y", t), changes[i].y, 1e-9);
    EXPECT_NEAR(at(*layer, "opacity", t), changes[i].opacity, 1e-9);
  }
}

TEST_F(AnimationTest, KeyTimesStartingAboveZeroHoldTheFirstValue) {
  auto layer = Layer::create();
  auto a = KeyframeAnimation::make("opacity");
  a->setValues({0.0, 1.0});
  // Key time 0.5 of 0.4 s is 0.2 s, so the first value holds until then. At 0.3 s the animation is
  // halfway from 0.2 to 0.4 s, giving opacity 0.5.
  a->setKeyTimes({0.5, 1.0});
  a->setDuration(0.4);
  layer->addAnimation(a, "fade");
  double t0 = now();
  EXPECT_NEAR(at(*layer, "opacity", t0 + 0.1), 0.0, 1e-9);
  EXPECT_NEAR(at(*layer, "opacity", t0 + 0.2), 0.0, 1e-9);
  EXPECT_NEAR(at(*layer, "opacity", t0 + 0.3), 0.5, 1e-9);
}

TEST_F(AnimationTest, FillModesDecideWhatShowsOutsideTheActiveTime) {
  struct Case {
    FillMode mode;
    double before, after;  // expected opacity 1 s before and 1 s after
  } cases[] = {
      {FillMode::Removed, 1.0, 1.0},
      {FillMode::Forwards, 1.0, 0.2},
      {FillMode::Backwards, 0.6, 1.0},
      {FillMode::Both, 0.6, 0.2},
  };
  for (const auto& c : cases) {
    auto layer = Layer::create();
    auto a = BasicAnimation::make("opacity");
    a->setFromValue(0.6);
    a->setToValue(0.2);
    a->setDuration(1.0);
    a->setBeginTime(now() + 2.0);
    a->setFillMode(c.mode);
    a->setRemovedOnCompletion(false);
    layer->addAnimation(a, "o");
    EXPECT_DOUBLE_EQ(at(*layer, "opacity", now() + 1.0), c.before) << int(c.mode);
    EXPECT_DOUBLE_EQ(at(*layer, "opacity", now() + 4.0), c.after) << int(c.mode);
    EXPECT_NEAR(at(*layer, "opacity", now() + 2.5), 0.4, 1e-9);
  }
}

TEST_F(AnimationTest, RepeatCountAndAutoreverse) {
  auto layer = Layer::create();
  auto a = BasicAnimation::make("position.x");
  a->setFromValue(0.0);
  a->setToValue(100.0);
  a->setDuration(1.0);
  // With a 1 s duration the animation is active for 2.5 s, and each run restarts at 0. At 0.25 s
  // into any run x is 25, and Forwards fill holds the stop point halfway through the third run, x
  // = 50.
  a->setRepeatCount(2.5);
  a->setFillMode(FillMode::Forwards);
  layer->addAnimation(a, "x");
  double t0 = now();
  EXPECT_NEAR(at(*layer, "position.x", t0 + 0.25), 25, 1e-9);
  EXPECT_NEAR(at(*layer, "position.x", t0 + 1.25), 25, 1e-9);
  EXPECT_NEAR(at(*layer, "position.x", t0 + 2.25), 25, 1e-9);
  EXPECT_NEAR(at(*layer, "position.x", t0 + 9.0), 50, 1e-9);  // stopped half-way through the third run

  auto b = BasicAnimation::make("position.x");
  b->setFromValue(0.0);
  b->setToValue(100.0);
  b->setDuration(1.0);
  b->setAutoreverses(true);
  // This replaces `a` under key "x" and begins at t0 because the loop has not moved. After 1 s it
  // runs back, so at 1.5 s x is 50 and at 1.9 s x is 10.
  layer->addAnimation(b, "x");
  EXPECT_NEAR(at(*layer, "position.x", t0 + 1.5), 50, 1e-9);
  EXPECT_NEAR(at(*layer, "position.x", t0 + 1.9), 10, 1e-9);
}

TEST_F(AnimationTest, DelegateHearsOfFinishAndOfRemovalAndKeysKeepIdentity) {
  auto layer = Layer::create();
  auto rec = std::make_shared<Recorder>();
  auto a = BasicAnimation::make("transform");
  a->setToValue(Transform3D::makeScale(2, 2, 1));
  a->setDuration(0.25);
  a->setDelegate(rec);
  a->setRemovedOnCompletion(false);
  a->setFillMode(FillMode::Forwards);
  layer->addAnimation(a, "Button Scale");
  // The delegate is told about this stored copy, not about `a`.
  auto stored = layer->animationForKey("Button Scale");
  ASSERT_NE(stored, nullptr);
  EXPECT_NE(stored.get(), a.get());  // the layer keeps a copy
  loop().advance(0.2);
  EXPECT_TRUE(rec->stops.empty());
  // The loop has now advanced 0.3 s in total, past the 0.25 s duration, so exactly one finished
  // stop is reported.
  loop().advance(0.1);
  ASSERT_EQ(rec->stops.size(), 1u);
  EXPECT_EQ(rec->stops[0].first, stored.get());
  EXPECT_TRUE(rec->stops[0].second);
  EXPECT_EQ(layer->animationForKey("Button Scale"), stored);  // not removed on completion
  EXPECT_EQ(layer->presentation().transform, Transform3D::makeScale(2, 2, 1));

  // Replaced under the same key before its end: the first stops unfinished.
  layer->addAnimation(a, "Button Scale");
  auto first = layer->animationForKey("Button Scale");
  layer->addAnimation(a, "Button Scale");
  loop().advance(0);
  ASSERT_EQ(rec->stops.size(), 2u);
  EXPECT_EQ(rec->stops[1].first, first.get());
  EXPECT_FALSE(rec->stops[1].second);
  // This stops the third copy unfinished, and the stop is reported on the following advance.
  layer->removeAllAnimations();
  loop().advance(1.0);
  ASSERT_EQ(rec->stops.size(), 3u);
  EXPECT_FALSE(rec->stops[2].second);
}

TEST_F(AnimationTest, RemovedOnCompletionDropsTheAnimation) {
  auto layer = Layer::create();
  auto a = BasicAnimation::make("opacity");
  a->setFromValue(0.0);
  a->setToValue(1.0);
  a->setDuration(0.5);
  layer->addAnimation(a, "fade");
  // 0.6 s is past the 0.5 s duration. The default removal on completion then drops both the key
  // and the animation.
  loop().advance(0.6);
  EXPECT_EQ(layer->animationForKey("fade"), nullptr);
  EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(AnimationTest, ViewBlockAnimatesFromPresentationAndCompletesOnce) {
  auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
  int calls = 0;
  bool result = false;
  // The linear curve over 1 s makes the halfway values exact: opacity goes 1 → 0.5, and center x
  // goes 50 → 100 on the way to 150.
  View::animate(1.0, 0, kAnimationOptionCurveLinear, [&] {
    v->setAlpha(0.0);
    v->setCenter({150, 50});
  }, [&](bool finished) { ++calls; result = finished; });
  EXPECT_DOUBLE_EQ(v->alpha(), 0.0);  // model changes at once
  loop().advance(0.5);
  EXPECT_NEAR(v->layer().presentation().opacity, 0.5, 1e-9);
  EXPECT_NEAR(v->layer().presentation().position.x, 100, 1e-9);
  // The loop has now advanced 1.1 s in total, past the end, so the completion runs once with true
  // and no animation is left.
  loop().advance(0.6);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result);
  EXPECT_FALSE(v->layer().hasAnimations());
}

TEST_F(AnimationTest, InterruptedBlockReportsUnfinishedAndEmptyBlockCompletes) {
  auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
  std::vector<bool> results;
  View::animate(1.0, [&] { v->setAlpha(0.0); }, [&](bool f) { results.push_back(f); });
  loop().advance(0.5);
  // Animating alpha again interrupts the first block. Its completion arrives with false on the
  // next loop turn.
  View::animate(1.0, [&] { v->setAlpha(1.0); }, [&](bool f) { results.push_back(f); });
  loop().advance(0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0]);
  loop().advance(1.1);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[1]);

  int empty = 0;
  // A block that changes nothing still completes, with true, on the next loop turn. Adding 100 for
  // false makes a wrong report obvious.
  View::animate(0.3, [] {}, [&](bool f) { empty += f ? 1 : 100; });
  loop().advance(0);
  EXPECT_EQ(empty, 1);
}

TEST_F(AnimationTest, BeginCommitFormReportsItsName) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  std::string stopped;
  View::beginAnimations("blood disappear");
  View::setAnimationDuration(2.0);
  // The handler keeps the name only for finished stops. With a 2 s duration it is empty at 1 s and
  // set by 2.1 s.
  View::setAnimationDidStopHandler([&](const std::string& name, bool finished) { if (finished) stopped = name; });
  v->setAlpha(0);
  View::commitAnimations();
  loop().advance(1.0);
  EXPECT_TRUE(stopped.empty());
  loop().advance(1.1);
  EXPECT_EQ(stopped, "blood disappear");
}

}  // namespace
