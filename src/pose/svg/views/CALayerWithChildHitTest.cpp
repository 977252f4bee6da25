/*
 * A group without sublayers is never hit; the first sublayer containing the point ends the search.
 */
#include "pose/svg/views/CALayerWithChildHitTest.h"

namespace pose::svg {

bool CALayerWithChildHitTest::containsPoint(plat::Point p) const {
  if (!bounds().contains(p)) return false;
  for (const auto& sub : sublayers())
    if (sub->containsPoint(sub->convertPointFrom(p, this))) return true;
  return false;
}

}  // namespace pose::svg
