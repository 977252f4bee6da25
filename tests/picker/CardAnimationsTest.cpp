// The card carousel's animation records: keys, key times, values, and what
// the layer shows at chosen times on the virtual clock.

#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/Transform3D.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "picker/VXCardAnimations.h"
#include "support/TestEnvironment.h"

namespace {

using plat::AnimationValue;
using plat::KeyframeAnimation;
using plat::Transform3D;

// Keeps the `finished` flag of each animationDidStop call in arrival order, so a test can check
// that the last stop came from the animation completing rather than being cut short.
struct StopRecorder : plat::AnimationDelegate {
  void animationDidStop(plat::Animation&, bool finished) override { stops.push_back(finished); }
  std::vector<bool> stops;
};

// Returns null both when nothing is stored under `key` and when the stored animation is not a
// keyframe animation, so the ASSERT_TRUE checks after each lookup catch either case.
std::shared_ptr<KeyframeAnimation> keyframes(const plat::Layer& layer, const char* key) {
  return std::dynamic_pointer_cast<KeyframeAnimation>(layer.animationForKey(key));
}

// The scale sits on the transform's diagonal, m11 for x and m22 for y; std::get throws
// std::bad_variant_access if the value holds no Transform3D, which fails the test.
double scaleX(const AnimationValue& v) { return std::get<Transform3D>(v).m11; }
double scaleY(const AnimationValue& v) { return std::get<Transform3D>(v).m22; }

// Each test gets a fresh layer and recorder; tests that loop over cases on the one layer call
// removeAllAnimations first so keys from the previous case are not read.
class CardAnimationsTest : public vxtest::VexloTest {
 protected:
  std::shared_ptr<plat::Layer> layer = std::make_shared<plat::Layer>();
  std::shared_ptr<StopRecorder> recorder = std::make_shared<StopRecorder>();
};

// Card k waits 0.15·k of the flight: its key times start at 0, 0.15 and 0.30 for k = 0, 1 and 2,
// and at 1.0 it is 0.15 of its size at the target point.
TEST_F(CardAnimationsTest, FlightIntoTheBoxStartsLaterForLaterCards) {
  for (int k : {0, 1, 2}) {
    SCOPED_TRACE(k);
    layer->removeAllAnimations();
    VXCardAnimations::addFlyIn(*layer, k, {100, 50}, {310, 241}, recorder);
    auto scale = keyframes(*layer, "Box Scale");
    auto position = keyframes(*layer, "Box Position");
    auto fade = std::dynamic_pointer_cast<plat::BasicAnimation>(layer->animationForKey("Fly to Box"));
    ASSERT_TRUE(scale && position && fade);
    EXPECT_EQ(scale->keyPath(), "transform");
    EXPECT_EQ(scale->keyTimes(), (std::vector<double>{0.15 * k, 1.0}));
    ASSERT_EQ(scale->values().size(), 2u);
    EXPECT_DOUBLE_EQ(scaleX(scale->values()[0]), 1);
    EXPECT_DOUBLE_EQ(scaleX(scale->values()[1]), 0.15);
    EXPECT_DOUBLE_EQ(scaleY(scale->values()[1]), 0.15);
    EXPECT_EQ(scale->timingFunctions(), std::vector<plat::TimingFunction>{plat::TimingFunction::easeOut()});
    EXPECT_EQ(position->keyPath(), "position");
    EXPECT_EQ(position->keyTimes(), scale->keyTimes());
    EXPECT_EQ(position->values(), (std::vector<AnimationValue>{plat::Point{100, 50}, plat::Point{310, 241}}));
    EXPECT_EQ(fade->keyPath(), "opacity");
    // The fade is kept after it ends while, as the clock test shows, scale and position are
    // removed, so the card stays see-through where it stopped.
    EXPECT_FALSE(fade->isRemovedOnCompletion());
    for (const auto& a : {layer->animationForKey("Box Scale"), layer->animationForKey("Box Position"),
                          layer->animationForKey("Fly to Box")}) {
      EXPECT_DOUBLE_EQ(a->duration(), 0.4);
      EXPECT_EQ(a->fillMode(), plat::FillMode::Forwards);
    }
  }
}

// The third card (k = 2) starts at key time 0.30, which is 0.12 s of the 0.4 s flight; 0.39 s is
// 0.975 of the way, so it is almost at 0.15 scale and near y 250.
TEST_F(CardAnimationsTest, FlightIntoTheBoxOnTheClock) {
  layer->setPosition({100, 50});
  VXCardAnimations::addFlyIn(*layer, 2, {100, 50}, {310, 250}, recorder);
  double start = loop().now();
  // Until 0.3 of the way (0.12 s) the third card waits at its place.
  auto early = layer->presentationAt(start + 0.1);
  EXPECT_DOUBLE_EQ(early.transform.m11, 1);
  EXPECT_EQ(early.position, (plat::Point{100, 50}));
  // Near the end the card is small and almost at the box.
  auto late = layer->presentationAt(start + 0.39);
  EXPECT_LT(late.transform.m11, 0.2);
  EXPECT_GT(late.position.y, 240);
  // 0.5 s is past the 0.4 s duration, so every animation has ended and the delegate has been told.
  loop().advance(0.5);
  // Scale and position are removed when done; the fade stays, so the card
  // stays invisible in the box.
  EXPECT_FALSE(layer->animationForKey("Box Scale"));
  EXPECT_TRUE(layer->animationForKey("Fly to Box"));
  EXPECT_NEAR(layer->presentation().opacity, 0, 1e-9);
  ASSERT_FALSE(recorder->stops.empty());
  EXPECT_TRUE(recorder->stops.back());
}

TEST_F(CardAnimationsTest, FlightOutOfTheBoxOvershootsAndSettles) {
  VXCardAnimations::addFlyOut(*layer, 1, {0, 200}, {100, 100}, recorder);
  auto scale = keyframes(*layer, "Box Scale");
  auto position = keyframes(*layer, "Box Position");
  auto alpha = keyframes(*layer, "Box Alpha");
  ASSERT_TRUE(scale && position && alpha);
  // The rise starts at 0.2 and takes the remaining 0.8: the overshoot key is at 0.2 + 0.64 = 0.84,
  // the settle-back key at 0.2 + 0.72 = 0.92, and the end at 1.0.
  const std::vector<double> times{0.2, 0.2 + 0.8 * 0.8, 0.2 + 0.9 * 0.8, 1.0};
  ASSERT_EQ(scale->keyTimes().size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(scale->keyTimes()[i], times[i], 1e-12);
  std::vector<double> sizes;
  for (const auto& v : scale->values()) sizes.push_back(scaleX(v));
  // Grows from 0.1 past full size to 1.05, falls back under it to 0.98 and rests at 1.0; there are
  // three timing functions, one for each of the three segments.
  EXPECT_EQ(sizes, (std::vector<double>{0.1, 1.05, 0.98, 1.0}));
  EXPECT_EQ(scale->timingFunctions().size(), 3u);
  EXPECT_EQ(position->keyTimes(), scale->keyTimes());
  ASSERT_EQ(position->values().size(), 4u);
  auto p1 = std::get<plat::Point>(position->values()[1]);
  // The overshoot point lies 1.05 of the way from (0, 200) to (100, 100): x = 0 + 1.05·100 = 105
  // and y = 200 − 1.05·100 = 95.
  EXPECT_NEAR(p1.x, 105, 1e-9);
  EXPECT_NEAR(p1.y, 95, 1e-9);
  // Opacity stays 0 until 0.2, rises to 1 by 0.6, then holds at 1 to the end.
  ASSERT_EQ(alpha->keyTimes().size(), 3u);
  EXPECT_NEAR(alpha->keyTimes()[0], 0.2, 1e-12);
  EXPECT_NEAR(alpha->keyTimes()[1], 0.6, 1e-12);
  EXPECT_NEAR(alpha->keyTimes()[2], 1.0, 1e-12);
  EXPECT_EQ(alpha->values(), (std::vector<AnimationValue>{0.0, 1.0, 1.0}));
  for (const char* key : {"Box Scale", "Box Position", "Box Alpha"}) {
    EXPECT_DOUBLE_EQ(layer->animationForKey(key)->duration(), 0.4);
    EXPECT_EQ(layer->animationForKey(key)->fillMode(), plat::FillMode::Forwards);
  }
  // Half way the second card is still hidden (its flight starts at 0.2).
  double start = loop().now();
  // 0.05 s is 0.125 of the 0.4 s flight, before the 0.2 key time, so opacity is still the first
  // value, 0.
  EXPECT_NEAR(layer->presentationAt(start + 0.05).opacity, 0, 1e-9);
  loop().advance(0.5);
  auto end = layer->presentation();
  EXPECT_NEAR(end.transform.m11, 1, 1e-9);
  EXPECT_NEAR(end.opacity, 1, 1e-9);
}

// Widths 320 and 80 give the same squash (1.08 × 0.92, then 0.96 × 1.04), while 79 gives the
// harder one (1.15 × 0.85, then 0.93 × 1.07); the change lies between 79 and 80. The 0.25 s pop
// runs through key times 0, 0.4, 0.7 and 1.
TEST_F(CardAnimationsTest, PopSquashesHarderOnANarrowCarousel) {
  struct Case {
    double width;
    double ax, ay, bx, by;
  };
  for (const Case& c : {Case{320, 1.08, 0.92, 0.96, 1.04}, Case{80, 1.08, 0.92, 0.96, 1.04},
                        Case{79, 1.15, 0.85, 0.93, 1.07}}) {
    SCOPED_TRACE(c.width);
    layer->removeAllAnimations();
    VXCardAnimations::addPop(*layer, c.width);
    auto pop = keyframes(*layer, "Card Scale");
    ASSERT_TRUE(pop);
    EXPECT_DOUBLE_EQ(pop->duration(), 0.25);
    EXPECT_EQ(pop->keyTimes(), (std::vector<double>{0, 0.4, 0.7, 1.0}));
    ASSERT_EQ(pop->values().size(), 4u);
    EXPECT_DOUBLE_EQ(scaleX(pop->values()[1]), c.ax);
    EXPECT_DOUBLE_EQ(scaleY(pop->values()[1]), c.ay);
    EXPECT_DOUBLE_EQ(scaleX(pop->values()[2]), c.bx);
    EXPECT_DOUBLE_EQ(scaleY(pop->values()[2]), c.by);
    EXPECT_EQ(pop->timingFunctions().size(), 3u);
  }
}

}  // namespace
