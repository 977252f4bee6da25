/*
 * Derives a circle's single radius from the two ellipse radii it inherits.
 */
#include "pose/svg/SVGCircleElement.h"

#include "platform/core/Log.h"

namespace pose::svg {

float SVGCircleElement::r() const {
  if (rx() == ry()) return rx();
  plat::Log::write("Undefined radius of circle");
  return 0;
}

}  // namespace pose::svg
