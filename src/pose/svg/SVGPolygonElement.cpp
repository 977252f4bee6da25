/*
 * Builds the polygon outline from "points" after the shared shape attributes; without "points" the
 * outline stays empty.
 */
#include "pose/svg/SVGPolygonElement.h"

#include "pose/svg/SVGPathData.h"

namespace pose::svg {

void SVGPolygonElement::parseAttributes(const xml::XmlAttributes& a) {
  SVGShapeElement::parseAttributes(a);
  SVGPath path;
  if (auto it = a.find("points"); it != a.end()) path = SVGPathFromPolygonPoints(it->second);
  loadPath(&path);
}

}  // namespace pose::svg
