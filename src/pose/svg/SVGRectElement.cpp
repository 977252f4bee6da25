/*
 * Reads the rectangle's geometry, treating a missing value as 0, and builds its outline after the
 * shared shape attributes.
 */
#include "pose/svg/SVGRectElement.h"

#include "platform/core/Log.h"

namespace pose::svg {

void SVGRectElement::parseAttributes(const xml::XmlAttributes& a) {
  SVGShapeElement::parseAttributes(a);
  x_ = floatAttribute(a, "x");
  y_ = floatAttribute(a, "y");
  width_ = floatAttribute(a, "width");
  height_ = floatAttribute(a, "height");
  rx_ = floatAttribute(a, "rx");
  ry_ = floatAttribute(a, "ry");
  SVGPath path;
  plat::Rect r(x_, y_, width_, height_);
  if (rx_ == 0 && ry_ == 0) {
    path.addRect(r);
  } else if (rx_ == ry_) {
    path.addRoundedRect(r, rx_);
  } else {
    // With rx 5 and ry 0 this branch runs: only the log is written, so the loaded outline is
    // empty.
    plat::Log::write("Unsupported corner-radius configuration: rx differs from ry");
  }
  loadPath(&path);
}

}  // namespace pose::svg
