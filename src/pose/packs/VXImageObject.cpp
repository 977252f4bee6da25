/*
 * Turns a document's size text into a number of points held within bounds.
 */
#include "pose/packs/VXImageObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pose {

double VXImageObject::lengthOf(const Text& text, double most) {
  // Keeping least at or below most keeps clamp's bounds ordered: with most 30, "abc" and "120"
  // both give 30.
  const double least = std::min(kMinLength, most);
  if (!text) return least;
  double v = 0;
  try {
    v = std::stod(*text);
  } catch (const std::logic_error&) {  // no number, or one beyond a double
    return least;
  }
  if (!(v > 0) || !std::isfinite(v)) return least;
  return std::clamp(v, least, most);
}

}  // namespace pose
