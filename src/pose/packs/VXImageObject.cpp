#include "pose/packs/VXImageObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pose {

double VXImageObject::lengthOf(const Text& text) {
  if (!text) return 0;
  double v = 0;
  try {
    v = std::stod(*text);
  } catch (const std::logic_error&) {  // no number, or one beyond a double
    return 0;
  }
  if (!(v > 0) || !std::isfinite(v)) return 0;
  return std::min(v, kMaxLength);
}

}  // namespace pose
