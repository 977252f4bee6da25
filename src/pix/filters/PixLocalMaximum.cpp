/*
 * Holds the local-maximum test as shader text, pasted into other filters' bodies.
 */
#include "pix/filters/PixLocalMaximum.h"

namespace pix {

// 1 - step(c, x) is 1 only when x < c, the strict side.
const char* const kLocalMaximumTest =
    "  float isLocalMaximum = (1.0 - step(c, t)) * (1.0 - step(c, tl)) * (1.0 - step(c, l)) * (1.0 - step(c, bl));\n"
    "  isLocalMaximum *= step(max(max(b, br), max(r, tr)), c);\n";

}  // namespace pix
