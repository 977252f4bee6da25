#include "pix/filters/PixVelmoraFilter.h"

namespace pix {

// Builds the look from a single lookup image and keeps the returned picture for the accessor.
PixVelmoraFilter::PixVelmoraFilter() { lookupImageSource_ = useSingleLookup("lookup_velmora.png", "PixVelmoraFilter"); }

}  // namespace pix
