/*
 * Tests DamageRects, a set that keeps added rectangles either apart or merged. It holds no more
 * than kMost rectangles and becomes unbounded once a NaN rectangle is added. Each case checks the
 * rectangle count and the summed area. Through covers, it also checks that every non-empty added
 * rectangle still lies inside the set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ui/DamageRects.h"

using namespace plat;

namespace {

// Five probe points make this a spot check: a gap between probes would go unseen. The 0.1 inset
// keeps each probe off an edge, where containment would depend on boundary rules.
bool covers(const DamageRects& set, const Rect& r) {
  // Every corner-near point of `r` lies in some rectangle of the set.
  const Point probes[] = {{r.minX() + 0.1, r.minY() + 0.1}, {r.maxX() - 0.1, r.minY() + 0.1},
                          {r.minX() + 0.1, r.maxY() - 0.1}, {r.maxX() - 0.1, r.maxY() - 0.1},
                          {r.midX(), r.midY()}};
  for (const Point& p : probes) {
    bool in = false;
    for (const Rect& s : set.rects()) in = in || s.contains(p);
    if (!in) return false;
  }
  return true;
}

// Places far apart stay apart (a face at the top, a drop or a sprite far
// below it); places that meet, or whose box wastes nothing, are joined.
TEST(DamageRectsTest, PlacesFarApartStayApartAndMeetingOnesAreJoined) {
  struct Case {
    const char* name;
    std::vector<Rect> added;
    size_t rects;
    double area;
  };
  // Worked numbers. For the eyes case, the face spans 10..310 × 30..220 and the third rectangle
  // spans 290..330 × 200..240, so their union is 320×210. In the chain, 0..10 and 40..50 stay
  // apart until 5..45 meets both, giving 50×10 = 500. Rect(20, 20, -10, -10) standardizes to
  // 10..20 on each axis, giving area 100.
  const Case cases[] = {
      {"face and a drop far below", {Rect(10, 30, 300, 190), Rect(170, 400, 8, 20)}, 2, 300 * 190 + 8 * 20},
      {"eyes on the face", {Rect(10, 30, 300, 190), Rect(30, 40, 25, 25), Rect(290, 200, 40, 40)}, 1, 320 * 210},
      {"side by side", {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10)}, 1, 200},
      {"a chain joined by the third", {Rect(0, 0, 10, 10), Rect(40, 0, 10, 10), Rect(5, 0, 40, 10)}, 1, 500},
      {"empty ones add nothing", {Rect(5, 5, 0, 10), Rect(0, 0, 10, 0)}, 0, 0},
      {"negative sizes", {Rect(20, 20, -10, -10)}, 1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DamageRects set;
    for (const Rect& r : c.added) set.add(r);
    EXPECT_EQ(set.rects().size(), c.rects);
    EXPECT_DOUBLE_EQ(set.area(), c.area);
    EXPECT_FALSE(set.unbounded());
    for (const Rect& r : c.added) {
      if (!r.isEmpty()) {
        EXPECT_TRUE(covers(set, r.standardized()));
      }
    }
  }
}

TEST(DamageRectsTest, ManyPlacesAreJoinedToAFewAndANaNPlaceIsUnbounded) {
  DamageRects set;
  std::vector<Rect> added;
  // Thirty 10×10 squares sit on a 6-column, 5-row grid with a 100-point pitch. Their bounds reach
  // 5·100 + 10 = 510 wide and 4·100 + 10 = 410 tall.
  for (int i = 0; i < 30; ++i) added.push_back(Rect((i % 6) * 100.0, (i / 6) * 100.0, 10, 10));
  for (const Rect& r : added) set.add(r);
  EXPECT_LE(set.rects().size(), DamageRects::kMost);
  for (const Rect& r : added) EXPECT_TRUE(covers(set, r));
  EXPECT_EQ(set.bounds(), Rect(0, 0, 510, 410));

  DamageRects lost;
  lost.add(Rect(0, 0, 10, 10));
  // One NaN coordinate makes the set unbounded, and the test expects it not to report empty.
  lost.add(Rect(NAN, 0, 10, 10));
  EXPECT_TRUE(lost.unbounded());
  EXPECT_FALSE(lost.empty());
  DamageRects joined;
  // Adding a whole set carries its unbounded state into the receiver, and clear() returns the
  // receiver to empty.
  joined.add(lost);
  EXPECT_TRUE(joined.unbounded());
  joined.clear();
  EXPECT_TRUE(joined.empty());
}

}  // namespace
