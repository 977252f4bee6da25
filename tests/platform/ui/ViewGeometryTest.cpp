/*
 * Checks view and layer geometry: how anchor point, centre and transform shape the frame, and how
 * 2D and 3D transforms compose and invert. It also checks how hit tests follow transforms and skip
 * hidden, inert or fully transparent views, and how subview order stays matched to sublayer order.
 * Window moves and layout passes are checked for when they are reported. Rects are compared
 * component by component within 1e-9.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/ui/View.h"

using namespace plat;

namespace {

// Each component is checked separately, so a failure names which of the four differs.
void expectRect(const Rect& r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.x(), x, 1e-9);
  EXPECT_NEAR(r.y(), y, 1e-9);
  EXPECT_NEAR(r.width(), w, 1e-9);
  EXPECT_NEAR(r.height(), h, 1e-9);
}

using ViewGeometryTest = vxtest::UiTest;

TEST_F(ViewGeometryTest, AnchorPointMovesTheFrameAndCenterPlacesTheAnchor) {
  // The mascot's layout: frame, then anchor (0.5, 0.7), then centre.
  auto v = std::make_shared<View>(Rect(9, 0, 305, 185));
  expectRect(v->frame(), 9, 0, 305, 185);
  EXPECT_NEAR(v->center().x, 161.5, 1e-9);
  // A new anchor keeps the position (161.5, 92.5) fixed, so the frame's top moves to 92.5 - 0.7 ×
  // 185 = 92.5 - 129.5 = -37.
  v->layer().setAnchorPoint({0.5, 0.7});
  expectRect(v->frame(), 9, 92.5 - 129.5, 305, 185);  // position kept, frame moved
  // Centre now places the anchor: y 35 + 0.7 × 185 = 164.5, so the frame's top lands at 35 and its
  // bottom at 220.
  v->setCenter({9 + 305 * 0.5, 35 + 185 * 0.7});
  expectRect(v->frame(), 9, 35, 305, 185);
  EXPECT_NEAR(v->frame().maxY(), 220, 1e-9);
}

TEST_F(ViewGeometryTest, FrameUnderTransformReadsBackWhatWasSet) {
  auto v = std::make_shared<View>(Rect(0, 0, 40, 40));
  v->setCenter({42, 51});
  // Scaling the 40-wide view by 0.4 about its centre gives a 16-wide frame centred on (42, 51),
  // origin (34, 43); the bounds stay 40 × 40.
  v->setTransform(AffineTransform::scaling(0.4, 0.4));
  expectRect(v->frame(), 42 - 8, 51 - 8, 16, 16);
  expectRect(v->bounds(), 0, 0, 40, 40);

  struct Case {
    AffineTransform t;
    Point anchor;
  } cases[] = {
      {AffineTransform::scaling(2, 0.5), {0.5, 0.5}},
      {AffineTransform::scaling(-1, 1), {0.5, 0.5}},
      {AffineTransform::rotation(M_PI / 2), {0.5, 0.5}},
      {AffineTransform::scaling(1.5, 1.5), {0.5, 0.0}},
      {AffineTransform::translation(7, -3), {0.2, 0.9}},
  };
  // For each transform and anchor, setFrame must pick bounds and position so the frame reads back
  // unchanged, even under a mirror, a quarter turn or a translation.
  for (const auto& c : cases) {
    auto w = std::make_shared<View>(Rect(0, 0, 10, 10));
    w->layer().setAnchorPoint(c.anchor);
    w->setTransform(c.t);
    w->setFrame(Rect(20, 30, 60, 80));
    expectRect(w->frame(), 20, 30, 60, 80);
    // The transformed bounds cover exactly the frame.
    Rect covered = w->layer().model().toSuperlayer().apply(w->bounds());
    expectRect(covered, 20, 30, 60, 80);
  }
}

TEST_F(ViewGeometryTest, Transform3DAffinePartActsLikeAffineTransform) {
  // The 3D transform built from this composed affine one must map points the same way.
  auto a = AffineTransform::rotation(0.3).scaled(2, 3).translated(5, 7);
  auto t = Transform3D::makeAffineTransform(a);
  EXPECT_TRUE(t.isAffine());
  Point p{3, -4};
  EXPECT_NEAR(t.apply(p).x, a.apply(p).x, 1e-9);
  EXPECT_NEAR(t.apply(p).y, a.apply(p).y, 1e-9);
  // A quarter turn about z sends (1, 0) to (0, 1).
  auto r = Transform3D::makeRotation(M_PI / 2, 0, 0, 1);
  EXPECT_NEAR(r.apply({1, 0}).x, 0, 1e-12);
  EXPECT_NEAR(r.apply({1, 0}).y, 1, 1e-12);
  auto s = Transform3D::identity().scaled(2, 2, 1).translated(10, 0, 0);  // translate, then scale
  // (0, 0) is moved to (10, 0), then scaled to (20, 0).
  EXPECT_NEAR(s.apply({0, 0}).x, 20, 1e-12);
  auto inv = s.inverted();
  // Applying the inverse after s gives back the original point.
  EXPECT_NEAR(inv.apply(s.apply({3, 4})).y, 4, 1e-12);
  // Perspective: a quarter turn about y with m34 squeezes the far side.
  Transform3D persp;
  // m34 is the perspective term; combined with a 0.5 rad turn about y it makes the result
  // non-affine and draws x = 100 nearer the axis.
  persp.m34 = -0.002;
  auto tilted = Transform3D::makeRotation(0.5, 0, 1, 0).concat(persp);
  EXPECT_FALSE(tilted.isAffine());
  EXPECT_LT(std::fabs(tilted.apply({100, 0}).x), 100);
}

TEST_F(ViewGeometryTest, HitTestingFollowsTransformsAndSkipsHiddenOrInert) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 568));
  window->addSubview(root);
  auto a = std::make_shared<View>(Rect(100, 100, 100, 50));
  root->addSubview(a);
  a->setTransform(AffineTransform::rotation(M_PI / 2));  // now 50 wide, 100 tall about (150, 125)
  // (150, 170) lies in a's rotated area (y 75 to 175) but below its unrotated rect; (110, 125) was
  // inside the unrotated rect, but the rotated one spans only x 125 to 175, so root gets it.
  EXPECT_EQ(window->hitTest({150, 170}, nullptr), a.get());
  EXPECT_EQ(window->hitTest({110, 125}, nullptr), root.get());
  auto child = std::make_shared<View>(Rect(0, 0, 20, 20));
  a->addSubview(child);
  // The child's (10,10) in a's space lands at the rotated place in the window.
  Point w = child->convertPointTo({10, 10}, nullptr);
  EXPECT_NEAR(w.x, 165, 1e-9);
  EXPECT_NEAR(w.y, 85, 1e-9);
  EXPECT_EQ(window->hitTest(w, nullptr), child.get());
  // Hiding the child, turning off a's interaction, then making a transparent each pass the hit up
  // a level; interaction is turned back on first so that only alpha decides the last case.
  child->setHidden(true);
  EXPECT_EQ(window->hitTest(w, nullptr), a.get());
  a->setUserInteractionEnabled(false);
  EXPECT_EQ(window->hitTest(w, nullptr), root.get());
  a->setUserInteractionEnabled(true);
  a->setAlpha(0.0);
  EXPECT_EQ(window->hitTest(w, nullptr), root.get());
}

TEST_F(ViewGeometryTest, LayerHitTestFindsTheFrontmostContainingLayer) {
  auto root = Layer::create();
  root->setFrame(Rect(0, 0, 100, 100));
  auto back = Layer::create(), front = Layer::create();
  back->setFrame(Rect(10, 10, 50, 50));
  front->setFrame(Rect(40, 40, 50, 50));
  root->addSublayer(back);
  root->addSublayer(front);
  // Later sublayers are in front, so where both contain the point, front wins; a point outside
  // root gives nullptr, and once front is hidden, back is hit.
  EXPECT_EQ(root->hitTest({45, 45}), front.get());
  EXPECT_EQ(root->hitTest({15, 15}), back.get());
  EXPECT_EQ(root->hitTest({95, 5}), root.get());
  EXPECT_EQ(root->hitTest({150, 5}), nullptr);
  front->setHidden(true);
  EXPECT_EQ(root->hitTest({45, 45}), back.get());
}

TEST_F(ViewGeometryTest, SubviewOrderingKeepsViewsAndLayersInStep) {
  auto p = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  a->setTag(1);
  b->setTag(2);
  c->setTag(3);
  p->addSubview(a);
  p->addSubview(b);
  p->insertSubviewBelow(c, a.get());  // c a b
  p->bringSubviewToFront(c.get());    // a b c
  p->sendSubviewToBack(b.get());      // b a c
  p->insertSubviewAbove(c, b.get());  // b c a
  std::vector<long> tags;
  for (auto& s : p->subviews()) tags.push_back(s->tag());
  EXPECT_EQ(tags, (std::vector<long>{2, 3, 1}));
  ASSERT_EQ(p->layer().sublayers().size(), 3u);
  // Each sublayer must be the layer of the subview at the same index, so every reorder moved the
  // layer too.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(p->layer().sublayers()[i].get(), &p->subviews()[i]->layer());
  EXPECT_EQ(p->viewWithTag(3), c.get());
  // Removing c detaches its layer and ends the tag lookup.
  c->removeFromSuperview();
  EXPECT_EQ(c->superview(), nullptr);
  EXPECT_EQ(p->layer().sublayers().size(), 2u);
  EXPECT_EQ(p->viewWithTag(3), nullptr);
}

// Logs "in" or "out" on each window change and "layout" on each layout pass.
struct Tracker : View {
  std::vector<std::string>* log;
  explicit Tracker(std::vector<std::string>* l) : log(l) {}
  void didMoveToWindow() override { log->push_back(window() ? "in" : "out"); }
  void layoutSubviews() override { log->push_back("layout"); }
};

TEST_F(ViewGeometryTest, WindowMovesAndLayoutPassesAreReported) {
  std::vector<std::string> log;
  auto t = std::make_shared<Tracker>(&log);
  auto holder = std::make_shared<View>(Rect(0, 0, 50, 50));
  holder->addSubview(t);
  // Joining a holder that is not in a window reports no window move.
  EXPECT_TRUE(log.empty());
  window->addSubview(holder);
  // The move into the window is reported at once, while layout waits for the loop's next pass.
  EXPECT_EQ(log, (std::vector<std::string>{"in"}));
  loop().advance(0);
  EXPECT_EQ(log.back(), "layout");
  size_t n = log.size();
  loop().advance(0);
  // A second pass with nothing changed runs no layout, while a frame change schedules one more.
  EXPECT_EQ(log.size(), n);  // nothing new to lay out
  t->setFrame(Rect(0, 0, 30, 30));
  loop().advance(0);
  EXPECT_EQ(log.back(), "layout");
  holder->removeFromSuperview();
  EXPECT_EQ(log.back(), "out");
}

}  // namespace
