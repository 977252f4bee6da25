/*
 * Checks how path-data strings and point lists become recorded paths, how the parser steps over
 * unsupported or broken input, the path's boxes and hit testing, and each command reader of the
 * points-and-paths parser on its own. recorded flattens a path into a compact string of M, L, Q, C
 * and Z entries, so each expectation can be written as readable text. Death tests show that the
 * low-level readers assert on a missing letter or number instead of returning.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/core/Log.h"
#include "pose/svg/SVGPathData.h"
#include "pose/svg/SVGPointsAndPathsParser.h"

namespace {

using K = pose::svg::SVGPath::Kind;

// Compact form of a recorded path: "M10,10 L20,20 C.. Z".
std::string recorded(const pose::svg::SVGPath& p) {
  std::string out;
  auto num = [](double v) {
    char buf[32];
    // %g drops trailing zeros, so 150.0 prints as 150 and 0.2 stays 0.2.
    std::snprintf(buf, sizeof buf, "%g", v);
    return std::string(buf);
  };
  auto pt = [&](plat::Point q) { return num(q.x) + "," + num(q.y); };
  for (const auto& e : p.elements()) {
    // The separator goes only between entries, so an empty path gives the empty string that
    // several cases expect.
    if (!out.empty()) out += " ";
    switch (e.kind) {
      case K::Move: out += "M" + pt(e.points[0]); break;
      case K::Line: out += "L" + pt(e.points[0]); break;
      case K::Quad: out += "Q" + pt(e.points[0]) + " " + pt(e.points[1]); break;
      case K::Cubic: out += "C" + pt(e.points[0]) + " " + pt(e.points[1]) + " " + pt(e.points[2]); break;
      case K::Close: out += "Z"; break;
    }
  }
  return out;
}

}  // namespace

TEST(SVGPathData, RecordsEachCommandExactly) {
  struct Case {
    const char* d;
    const char* path;
  } cases[] = {
      {"M 10 10 20 20", "M10,10 L20,20"},
      {"m 10 10 5 5", "M10,10 L15,15"},
      {"M 0 0 L 10 0 l 0 10 z l 5 5", "M0,0 L10,0 L10,10 Z L15,15"},
      {"M1.5e2 .5", "M150,0.5"},
      {"M10-5", "M10,-5"},
      {"M1E1,2e-1", "M10,0.2"},
      {"  \n\tM 1,2 L3 4", "M1,2 L3,4"},
      {"M 1 2 H 5 V 7 h 1 v 1", "M1,2 L5,2 L5,7 L6,7 L6,8"},
      {"M 0 0 C 10 0 20 10 30 10 S 50 20 60 20", "M0,0 C10,0 20,10 30,10 C40,10 50,20 60,20"},
      {"M 5 5 c 1 1 2 2 3 3 s 1 1 2 2", "M5,5 C6,6 7,7 8,8 C9,9 9,9 10,10"},
      // After a line the record is zero, so the reflection is the origin.
      {"M 0 0 L 10 10 S 20 20 30 30", "M0,0 L10,10 C0,0 20,20 30,30"},
      {"M 0 0 C 1 1 2 2 3 3 4 4 5 5 6 6", "M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6"},
  };
  // Extra pairs after M continue as lines, and a minus sign starts a new number. After z, the
  // relative l continues from (10,10), giving 15,15. S reflects the previous second control point
  // about the current point: (20,10) about (30,10) gives (40,10). In the relative case, (7,7)
  // about (8,8) gives (9,9).
  for (const auto& c : cases) EXPECT_EQ(recorded(pose::svg::SVGPathFromPathData(c.d)), c.path) << c.d;
}

TEST(SVGPathData, AlwaysAdvancesAndStops) {
  plat::LogCapture log;
  struct Case {
    const char* d;
    const char* path;
  } cases[] = {
      {"M 0 0 A 10 10 0 0 1 20 20 L 5 5", "M0,0 L5,5"},
      {"M 0 0 Q 1 1 2 2 L 3 3", "M0,0 L3,3"},
      {"M 0 0 L 1 1 Z5 L 2 2", "M0,0 L1,1 Z L2,2"},
      {"M 0 0 L 1 1 / 4", "M0,0 L1,1"},
      {"M 10", ""},
      {"M 1 2 L", "M1,2"},
      {"M 1 2 C 1 2 3", "M1,2"},
      {"Z Z Z", ""},
      {"5 5 5", ""},
      {"", ""},
  };
  // Unsupported A and Q are skipped together with their numbers. The 5 after Z is dropped, and "/"
  // ends the path. An incomplete command adds nothing, and numbers before any command give an
  // empty path.
  for (const auto& c : cases) EXPECT_EQ(recorded(pose::svg::SVGPathFromPathData(c.d)), c.path) << c.d;
  EXPECT_TRUE(log.contains("unsupported command A"));
  EXPECT_TRUE(log.contains("unsupported command Q"));
}

// Hostile path data repeats an unsupported letter thousands of times: each
// letter is logged once per path (this dialect folds "a" into "A"), and the
// path around them is still read.
TEST(SVGPathData, EachUnsupportedLetterIsLoggedOncePerPath) {
  plat::LogCapture log;
  const std::string d = "M 0 0 " + std::string(5000, '[') + " L 1 1 [[ A 1 1 0 0 0 2 2 L 3 3 a 1";
  // The run of brackets and the arc with its numbers are skipped, and the trailing "a 1" adds
  // nothing.
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPathData(d)), "M0,0 L1,1 L3,3");
  std::map<std::string, int> lines;
  for (const auto& line : log.lines())
    for (const char* letter : {"[", "A", "a"})
      if (line.find(std::string("unsupported command ") + letter) != std::string::npos) ++lines[letter];
  // Comparing the whole map also proves that no line names "a" on its own.
  EXPECT_EQ(lines, (std::map<std::string, int>{{"[", 1}, {"A", 1}}));
}

TEST(SVGPathData, SmallRendererDialectReflectsOnlyAfterACurve) {
  pose::svg::SVGPathDataDialect small{false, false};
  // In this dialect, S after a line uses the current point (10,10) as its first control point
  // instead of the origin. After a curve it still reflects, giving (40,10).
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPathData("M 0 0 L 10 10 S 20 20 30 30", small)), "M0,0 L10,10 C10,10 20,20 30,30");
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPathData("M 0 0 C 10 0 20 10 30 10 S 50 20 60 20", small)),
            "M0,0 C10,0 20,10 30,10 C40,10 50,20 60,20");
  plat::LogCapture log;
  pose::svg::SVGPathFromPathData("M0 0 a 1 1 0 0 0 2 2", small);
  // In this dialect the lower-case letter is logged as itself, not folded into "A".
  EXPECT_TRUE(log.contains("unsupported command a"));
}

TEST(SVGPathData, PointLists) {
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPointList("0 0 10 10 20 0", false)), "M0,0 L10,10 L20,0");
  // The leading minus sign is dropped, so -5 is read as 5.
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPointList("-5,10 7 8", false)), "M5,10 L7,8");
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPointList("10, 20", false)), "M10,20");
  // The odd trailing 3 is ignored, and closing adds Z after the lone move.
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPointList("1 2 3", true)), "M1,2 Z");
  // A 500-digit number still yields a non-empty path.
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPointList(std::string(500, '1') + " 2", false)).size() > 0, true);
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPolygonPoints("0 0 10 10 20 0")), "M0,0 L10,10 L20,0 Z");
  // The lone 20 with no pair is ignored, and the polygon still closes.
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPolygonPoints("0,0 10,10 20")), "M0,0 L10,10 Z");
  EXPECT_EQ(recorded(pose::svg::SVGPathFromPolygonPoints("x")), "");
}

TEST(SVGPath, BoxesAndHitTesting) {
  pose::svg::SVGPath p = pose::svg::SVGPathFromPathData("M 0 0 C 0 100 100 100 100 0 Z");
  plat::Rect tight = p.boundingBox(), loose = p.controlPointBox();
  // With both control points at height 100, the curve is highest at t = 0.5, where 3·0.25·0.5·100
  // + 3·0.5·0.25·100 = 75.
  EXPECT_NEAR(tight.height(), 75, 1e-9);  // the curve peaks at 3/4 of its control height
  EXPECT_EQ(loose.height(), 100);
  EXPECT_TRUE(p.contains({50, 50}));
  // (50,90) lies inside the control box but above the curve's highest point of 75.
  EXPECT_FALSE(p.contains({50, 90}));
  pose::svg::SVGPath moved = pose::svg::SVGCopyPathTranslated(p, 10, 20);
  // The box origin moves to (-10,-20), so the given offsets are subtracted.
  EXPECT_EQ(moved.boundingBox().x(), -10);
  EXPECT_EQ(moved.boundingBox().y(), -20);
  // Two overlapping squares wound the same way: both inside, non-zero.
  pose::svg::SVGPath twice = pose::svg::SVGPathFromPathData("M0 0 L10 0 L10 10 L0 10 Z M0 0 L10 0 L10 10 L0 10 Z");
  EXPECT_TRUE(twice.contains({5, 5}));
}

TEST(SVGPointsAndPathsParser, ReadsEachCommandFromItsLetter) {
  using P = pose::svg::SVGPointsAndPathsParser;
  // Commands after the first continue a subpath that starts at (x, y).
  static auto start = [](pose::svg::SVGPath& p, double x, double y) {
    p.moveTo({x, y});
    return plat::Point{x, y};
  };
  struct Case {
    const char* text;
    const char* path;
    std::function<plat::Point(P::Scanner&, pose::svg::SVGPath&)> read;
    plat::Point reached;
  } cases[] = {
      {"M 10 10 20 20 ", "M10,10 L20,20", [](auto& s, auto& p) { return P::readMovetoDrawtoCommandGroup(s, p, {}, false); },
       {20, 20}},
      {"m 10 10 5 5", "M11,12 L16,17", [](auto& s, auto& p) { return P::readMoveto(s, p, {1, 2}, false); }, {16, 17}},
      {"L 3,4 5 6", "M1,1 L3,4 L5,6", [](auto& s, auto& p) { return P::readLinetoCommand(s, p, start(p, 1, 1), false); }, {5, 6}},
      {"l 3,4 5 6", "M1,1 L4,5 L9,11", [](auto& s, auto& p) { return P::readLinetoCommand(s, p, start(p, 1, 1), false); }, {9, 11}},
      {"h 5 5", "M1,1 L6,1 L11,1", [](auto& s, auto& p) { return P::readHorizontalLinetoCommand(s, p, start(p, 1, 1)); }, {11, 1}},
      {"V 7", "M1,1 L1,7", [](auto& s, auto& p) { return P::readVerticalLinetoCommand(s, p, start(p, 1, 1)); }, {1, 7}},
      {"c 1 1 2 2 3 3", "M1,1 C2,2 3,3 4,4",
       [](auto& s, auto& p) { return P::readCurvetoCommand(s, p, start(p, 1, 1), false).end; }, {4, 4}},
      {"S 4 0 6 2", "M2,2 C4,4 4,0 6,2",
       [](auto& s, auto& p) { return P::readSmoothCurvetoCommand(s, p, start(p, 2, 2), {{0, 0}, {0, 0}, {2, 2}}).end; },
       {6, 2}},
      {"z", "M3,3 Z", [](auto& s, auto& p) { return P::readCloseCommand(s, p, start(p, 3, 3)); }, {3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    P::Scanner scanner{c.text};
    pose::svg::SVGPath path;
    // Each reader returns the point it reached and must consume all its text. In the smooth case
    // the previous curve's second control point (0,0), reflected about (2,2), gives (4,4).
    EXPECT_EQ(c.read(scanner, path), c.reached);
    EXPECT_EQ(recorded(path), c.path);
    EXPECT_TRUE(scanner.atEnd());
  }
}

TEST(SVGPointsAndPathsParserDeathTest, MissingLettersAndNumbersAreAssertions) {
  using P = pose::svg::SVGPointsAndPathsParser;
  pose::svg::SVGPath path;
  // The readers assert on a wrong letter or a bad number, and each death is matched by the text of
  // its message.
  EXPECT_DEATH(
      {
        P::Scanner s{"L 1 1"};
        P::readMoveto(s, path, {}, false);
      },
      "failed to scan move to command");
  EXPECT_DEATH(
      {
        P::Scanner s{"M 1 x"};
        P::readMoveto(s, path, {}, false);
      },
      "invalid coord");
  EXPECT_DEATH(
      {
        P::Scanner s{"Q 1 1"};
        P::readCloseCommand(s, path, {});
      },
      "failed to scan close command");
}
