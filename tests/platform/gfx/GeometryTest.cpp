/*
 * Checks the 2-D transform and rect maths against hand-worked points: the order concat applies its
 * two transforms in, inversion, and the bounding boxes, intersections, unions and containment of
 * rects.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Geometry.h"

using plat::AffineTransform;
using plat::Point;
using plat::Rect;

namespace {

void expectNear(Point a, Point b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

// Scaling then translating takes (1,1) to (2,3), then to (12,23); the other order gives (11,21),
// then (22,63).
TEST(AffineTransform, ConcatAppliesLeftThenRight) {
  auto t = AffineTransform::scaling(2, 3).concat(AffineTransform::translation(10, 20));
  expectNear(t.apply(Point{1, 1}), Point{12, 23});
  auto u = AffineTransform::translation(10, 20).concat(AffineTransform::scaling(2, 3));
  expectNear(u.apply(Point{1, 1}), Point{22, 63});
  // The "translated" form prepends, as the phone's CGAffineTransformTranslate did.
  expectNear(AffineTransform::scaling(2, 2).translated(5, 0).apply(Point{0, 0}), Point{10, 0});
  expectNear(AffineTransform::rotation(M_PI / 2).apply(Point{1, 0}), Point{0, 1});
}

TEST(AffineTransform, InverseUndoesAndSingularIsLeftAlone) {
  auto t = AffineTransform::rotation(0.7).scaled(2, 0.5).translated(3, -4);
  expectNear(t.inverted().apply(t.apply(Point{5, 7})), Point{5, 7});
  // A zero scale has no inverse, and inverted() hands the transform back unchanged.
  auto singular = AffineTransform::scaling(0, 1);
  EXPECT_EQ(singular.inverted(), singular);
}

TEST(Rect, BoundingBoxesIntersectionsAndUnions) {
  // A quarter turn takes the corners of a 10 by 20 rect to x from -20 to 0 and y from 0 to 10, so
  // the box is 20 wide and 10 high.
  Rect r = AffineTransform::rotation(M_PI / 2).apply(Rect(0, 0, 10, 20));
  EXPECT_NEAR(r.x(), -20, 1e-9);
  EXPECT_NEAR(r.width(), 20, 1e-9);
  EXPECT_NEAR(r.height(), 10, 1e-9);
  EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
  // Rects that only share an edge have an empty intersection.
  EXPECT_TRUE(Rect(0, 0, 10, 10).intersection(Rect(10, 0, 5, 5)).isEmpty());
  EXPECT_EQ(Rect(0, 0, 1, 1).unionWith(Rect(4, 5, 1, 1)), Rect(0, 0, 5, 6));
  EXPECT_EQ(Rect(10, 10, -4, -6).standardized(), Rect(6, 4, 4, 6));
  // The near edges count as inside; the far edge at x = 10 does not.
  EXPECT_TRUE(Rect(0, 0, 10, 10).contains(Point{0, 9.9}));
  EXPECT_FALSE(Rect(0, 0, 10, 10).contains(Point{10, 5}));
}

}  // namespace
