#pragma once
// Readers of the outline texts: path data ("d"), polygon points and
// polyline points. Each always moves forward through the text and stops at
// its end: a command without its numbers ends the reading, numbers after an
// unsupported command (arcs, quadratic curves) are stepped over.

#include <string_view>

#include "pose/svg/SVGPath.h"

namespace pose::svg {

struct SVGPathDataDialect {
  // Smooth curves reflect the last curve's record, which lines reset to zero
  // (the full reader); otherwise the previous curve's control point, or the
  // current point when no curve came right before (the small renderer).
  bool reflectRecord = true;
  // Log the unsupported command folded to upper case.
  bool foldUnsupported = true;
};

// Reads path data (M L H V C S Z, absolute and relative, implicit repeats).
// Logs "unsupported command %c" once for each other command.
SVGPath SVGPathFromPathData(std::string_view d, const SVGPathDataDialect& dialect = {});
// "points" of a polygon: a closed outline through the pairs (absolute).
SVGPath SVGPathFromPolygonPoints(std::string_view points);
// "points" of a polyline: tokens of digits and "." (other bytes inside a
// token are dropped), separated by commas and blanks; pairs joined by lines.
SVGPath SVGPathFromPointList(std::string_view points, bool close);
// A copy of `path` moved by minus (dx, dy).
SVGPath SVGCopyPathTranslated(const SVGPath& path, double dx, double dy);

}  // namespace pose::svg
