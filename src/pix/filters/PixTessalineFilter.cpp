#include "pix/filters/PixTessalineFilter.h"

namespace pix {

// A single-lookup look whose picture is loaded and wired up by useSingleLookup, which also
// receives the class name.
PixTessalineFilter::PixTessalineFilter() { lookupImageSource_ = useSingleLookup("lookup_tessaline.png", "PixTessalineFilter"); }

}  // namespace pix
