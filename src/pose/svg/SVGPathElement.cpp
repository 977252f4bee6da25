/*
 * Parses the shared shape attributes first, then builds the outline from "d"; without "d", an
 * empty path is still loaded.
 */
#include "pose/svg/SVGPathElement.h"

#include "pose/svg/SVGPathData.h"

namespace pose::svg {

void SVGPathElement::parseAttributes(const xml::XmlAttributes& a) {
  SVGShapeElement::parseAttributes(a);
  SVGPath path;
  if (auto it = a.find("d"); it != a.end()) path = SVGPathFromPathData(it->second);
  loadPath(&path);
}

}  // namespace pose::svg
