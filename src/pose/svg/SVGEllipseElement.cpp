/*
 * Reads the centre and radii after the shared shape attributes, then loads an ellipse path.
 */
#include "pose/svg/SVGEllipseElement.h"

namespace pose::svg {

void SVGEllipseElement::parseAttributes(const xml::XmlAttributes& a) {
  SVGShapeElement::parseAttributes(a);
  cx_ = floatAttribute(a, "cx");
  cy_ = floatAttribute(a, "cy");
  rx_ = floatAttribute(a, "rx");
  ry_ = floatAttribute(a, "ry");
  if (a.count("r")) rx_ = ry_ = floatAttribute(a, "r");
  SVGPath path;
  // The path is inscribed in the bounding box: centre (10, 20) with radii 5 and 3 gives the box at
  // (5, 17), 10 wide and 6 high.
  path.addEllipseInRect(plat::Rect(cx_ - rx_, cy_ - ry_, 2 * rx_, 2 * ry_));
  loadPath(&path);
}

}  // namespace pose::svg
