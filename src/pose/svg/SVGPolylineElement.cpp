/*
 * Builds the polyline outline from the "points" list after the shared shape attributes; no
 * "points" leaves it empty.
 */
#include "pose/svg/SVGPolylineElement.h"

#include "pose/svg/SVGPathData.h"

namespace pose::svg {

void SVGPolylineElement::parseAttributes(const xml::XmlAttributes& a) {
  SVGShapeElement::parseAttributes(a);
  SVGPath path;
  if (auto it = a.find("points"); it != a.end()) path = SVGPathFromPointList(it->second, false);
  loadPath(&path);
}

}  // namespace pose::svg
