#pragma once
// A reader of the SVG path grammar over a text scanner, command by command:
// each reader expects its command letter (an assertion with a fixed message
// aborts when it is missing, and "invalid coord" when a number is missing),
// then reads its argument pairs until the text ends. The drawing code reads
// path data with SVGPathFromPathData, which never aborts; this reader is for
// callers that hold well-formed, trusted text. Sequences are read in loops,
// so a long text costs no stack. Any thread.

#include <string_view>

#include "platform/gfx/Geometry.h"
#include "pose/svg/SVGPath.h"

namespace pose::svg {

class SVGPointsAndPathsParser {
 public:
  // The text and the reading position in it.
  struct Scanner {
    std::string_view text;
    size_t position = 0;
    bool atEnd() const { return position >= text.size(); }
  };
  // The last curve read: its control points and end point.
  struct Curve {
    plat::Point c1, c2, end;
  };

  // Moveto groups until the end of the text; returns the point last reached.
  static plat::Point readMovetoDrawtoCommandGroup(Scanner& scanner, SVGPath& path, plat::Point origin, bool isRelative);
  // One moveto group: a moveto command and the white space after it.
  static plat::Point readMovetoDrawto(Scanner& scanner, SVGPath& path, plat::Point origin, bool isRelative);

  // "M"/"m": a move to the first pair, lines to the pairs after it.
  static plat::Point readMoveto(Scanner& scanner, SVGPath& path, plat::Point origin, bool isRelative);
  // "L"/"l": lines to each pair.
  static plat::Point readLinetoCommand(Scanner& scanner, SVGPath& path, plat::Point origin, bool isRelative);
  // "C"/"c": curves of three pairs each; returns the last curve.
  static Curve readCurvetoCommand(Scanner& scanner, SVGPath& path, plat::Point origin, bool isRelative);
  // "S"/"s": curves of two pairs each, the first control point reflected
  // from `previous` (relative when the letter is lower case).
  static Curve readSmoothCurvetoCommand(Scanner& scanner, SVGPath& path, plat::Point origin, Curve previous);
  // "V"/"v" and "H"/"h": lines along one axis (relative when lower case).
  static plat::Point readVerticalLinetoCommand(Scanner& scanner, SVGPath& path, plat::Point origin);
  static plat::Point readHorizontalLinetoCommand(Scanner& scanner, SVGPath& path, plat::Point origin);
  // "Z"/"z": closes the subpath; the point stays `origin`.
  static plat::Point readCloseCommand(Scanner& scanner, SVGPath& path, plat::Point origin);

  static void readWhitespace(Scanner& scanner);
  // White space, an optional ",", white space.
  static void readCommaAndWhitespace(Scanner& scanner);
  static double readCoordinate(Scanner& scanner);
  static plat::Point readCoordinatePair(Scanner& scanner);

  // Releases cached state; the readers keep none, so there is nothing to release.
  static void trim() {}
};

}  // namespace pose::svg
