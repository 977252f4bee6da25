/*
 * Reads the end points after the shared shape attributes and loads one straight segment as the
 * shape's path.
 */
#include "pose/svg/SVGLineElement.h"

namespace pose::svg {

void SVGLineElement::parseAttributes(const xml::XmlAttributes& a) {
  SVGShapeElement::parseAttributes(a);
  x1_ = floatAttribute(a, "x1");
  y1_ = floatAttribute(a, "y1");
  x2_ = floatAttribute(a, "x2");
  y2_ = floatAttribute(a, "y2");
  SVGPath path;
  path.moveTo({x1_, y1_});
  path.lineTo({x2_, y2_});
  loadPath(&path);
}

}  // namespace pose::svg
