/*
 * Reads path data by descent over a Scanner that holds the text and a position, with one function
 * per command. Every command function except close scans its letter in either case. It then reads
 * coordinates and appends elements to the given SVGPath until the text ends, so a call consumes
 * the rest of the text rather than stopping at the next letter. Coordinates are relative when the
 * caller says so or the letter is lower case. Each function returns its last point, or for curves
 * its last curve, which the caller passes on as the next origin or as the previous curve of a
 * smooth curve.
 */
#include "pose/svg/SVGPointsAndPathsParser.h"

#include <cctype>

#include "platform/core/Assert.h"
#include "pose/svg/detail/SVGNumberScanner.h"

namespace pose::svg {

namespace {

using Scanner = SVGPointsAndPathsParser::Scanner;

// Scans one of the two letters of a command, after white space.
bool scanCommand(Scanner& s, char upper, bool* lower = nullptr) {
  // Leading white space is skipped. On a mismatch the position stays at the byte that was checked.
  detail::skipPathSpace(s.text, s.position);
  if (s.atEnd()) return false;
  char c = s.text[s.position];
  if (c != upper && c != std::tolower(static_cast<unsigned char>(upper))) return false;
  if (lower) *lower = c != upper;
  ++s.position;
  return true;
}

plat::Point offset(plat::Point p, plat::Point by) { return {p.x + by.x, p.y + by.y}; }

}  // namespace

void SVGPointsAndPathsParser::readWhitespace(Scanner& s) { detail::skipPathSpace(s.text, s.position); }

// Takes at most one comma, with white space allowed on either side.
void SVGPointsAndPathsParser::readCommaAndWhitespace(Scanner& s) {
  readWhitespace(s);
  if (!s.atEnd() && s.text[s.position] == ',') ++s.position;
  readWhitespace(s);
}

// A missing number fails the assertion.
double SVGPointsAndPathsParser::readCoordinate(Scanner& s) {
  readWhitespace(s);
  auto v = detail::scanNumber(s.text, s.position);
  VX_ASSERT(v.has_value(), "invalid coord");
  return *v;
}

plat::Point SVGPointsAndPathsParser::readCoordinatePair(Scanner& s) {
  double x = readCoordinate(s);
  readCommaAndWhitespace(s);
  double y = readCoordinate(s);
  return {x, y};
}

plat::Point SVGPointsAndPathsParser::readMovetoDrawtoCommandGroup(Scanner& s, SVGPath& path, plat::Point origin,
                                                                  bool isRelative) {
  plat::Point p = readMovetoDrawto(s, path, origin, isRelative);
  readWhitespace(s);
  while (!s.atEnd()) {
    p = readMovetoDrawto(s, path, p, isRelative);
    readWhitespace(s);
  }
  return p;
}

plat::Point SVGPointsAndPathsParser::readMovetoDrawto(Scanner& s, SVGPath& path, plat::Point origin, bool isRelative) {
  plat::Point p = readMoveto(s, path, origin, isRelative);
  readWhitespace(s);
  return p;
}

plat::Point SVGPointsAndPathsParser::readMoveto(Scanner& s, SVGPath& path, plat::Point origin, bool isRelative) {
  bool lower = false;
  VX_ASSERT(scanCommand(s, 'M', &lower), "failed to scan move to command");
  isRelative = isRelative || lower;
  readWhitespace(s);
  plat::Point p = readCoordinatePair(s);
  // Only the first pair is offset from origin; the implicit lines after it are offset from the
  // previous point. Example: origin (10,10) and "m 1 2 3 4" give a move to (11,12) and a line to
  // (14,16).
  if (isRelative) p = offset(p, origin);
  path.moveTo(p);
  readWhitespace(s);
  while (!s.atEnd()) {
    plat::Point next = readCoordinatePair(s);
    p = isRelative ? offset(next, p) : next;
    path.lineTo(p);
    readWhitespace(s);
  }
  return p;
}

plat::Point SVGPointsAndPathsParser::readLinetoCommand(Scanner& s, SVGPath& path, plat::Point origin,
                                                       bool isRelative) {
  bool lower = false;
  VX_ASSERT(scanCommand(s, 'L', &lower), "failed to scan line to command");
  isRelative = isRelative || lower;
  // The first pair of a relative line is offset from origin, and each later pair from the point
  // before it.
  plat::Point p = origin;
  do {
    readWhitespace(s);
    plat::Point next = readCoordinatePair(s);
    p = isRelative ? offset(next, p) : next;
    path.lineTo(p);
    readWhitespace(s);
  } while (!s.atEnd());
  return p;
}

SVGPointsAndPathsParser::Curve SVGPointsAndPathsParser::readCurvetoCommand(Scanner& s, SVGPath& path,
                                                                           plat::Point origin, bool isRelative) {
  bool lower = false;
  VX_ASSERT(scanCommand(s, 'C', &lower), "failed to scan curve to command");
  isRelative = isRelative || lower;
  // Seeded with origin so the first relative curve is offset from it.
  Curve curve{origin, origin, origin};
  do {
    readWhitespace(s);
    plat::Point base = curve.end;
    Curve next;
    next.c1 = readCoordinatePair(s);
    readCommaAndWhitespace(s);
    next.c2 = readCoordinatePair(s);
    readCommaAndWhitespace(s);
    next.end = readCoordinatePair(s);
    // All three points of a relative curve share the previous end as their base. Example: after a
    // curve ending at (3,3), "1 0 2 0 3 0" becomes (4,3), (5,3), (6,3).
    if (isRelative) next = {offset(next.c1, base), offset(next.c2, base), offset(next.end, base)};
    path.curveTo(next.c1, next.c2, next.end);
    curve = next;
    readWhitespace(s);
  } while (!s.atEnd());
  return curve;
}

SVGPointsAndPathsParser::Curve SVGPointsAndPathsParser::readSmoothCurvetoCommand(Scanner& s, SVGPath& path,
                                                                                 plat::Point origin,
                                                                                 Curve previous) {
  bool lower = false;
  VX_ASSERT(scanCommand(s, 'S', &lower), "failed to scan smooth curve to command");
  // Only the command's own letter case makes these points relative; there is no isRelative
  // argument.
  plat::Point base = origin;
  do {
    readWhitespace(s);
    Curve next;
    next.c2 = readCoordinatePair(s);
    readCommaAndWhitespace(s);
    next.end = readCoordinatePair(s);
    if (lower) next.c2 = offset(next.c2, base), next.end = offset(next.end, base);
    // The reflection of the last curve's second control point about its end.
    next.c1 = {2 * previous.end.x - previous.c2.x, 2 * previous.end.y - previous.c2.y};
    path.curveTo(next.c1, next.c2, next.end);
    // Example: a previous c2 of (2,2) and end of (3,3) give c1 (4,4). Each repeat then reflects
    // the curve just drawn.
    previous = next;
    base = next.end;
    readWhitespace(s);
  } while (!s.atEnd());
  return previous;
}

plat::Point SVGPointsAndPathsParser::readVerticalLinetoCommand(Scanner& s, SVGPath& path, plat::Point origin) {
  bool lower = false;
  VX_ASSERT(scanCommand(s, 'V', &lower), "failed to scan vertical line to command");
  plat::Point p = origin;
  do {
    readWhitespace(s);
    double y = readCoordinate(s);
    // x is kept, and a lower-case V adds y to the running point.
    p = {p.x, lower ? p.y + y : y};
    path.lineTo(p);
    readWhitespace(s);
  } while (!s.atEnd());
  return p;
}

plat::Point SVGPointsAndPathsParser::readHorizontalLinetoCommand(Scanner& s, SVGPath& path, plat::Point origin) {
  bool lower = false;
  VX_ASSERT(scanCommand(s, 'H', &lower), "failed to scan horizontal line to command");
  plat::Point p = origin;
  do {
    readWhitespace(s);
    double x = readCoordinate(s);
    p = {lower ? p.x + x : x, p.y};
    path.lineTo(p);
    readWhitespace(s);
  } while (!s.atEnd());
  return p;
}

plat::Point SVGPointsAndPathsParser::readCloseCommand(Scanner& s, SVGPath& path, plat::Point origin) {
  VX_ASSERT(scanCommand(s, 'Z'), "failed to scan close command");
  path.close();
  readWhitespace(s);
  // The path returns to its subpath start, but the function hands back origin unchanged.
  return origin;
}

}  // namespace pose::svg
