#include "pix/filters/PixTessalineFilter.h"

#include "pix/filters/PixLookupFilter.h"

namespace pix {

PixTessalineFilter::PixTessalineFilter() {
  lookupImageSource_ = loadLookupImage("lookup_tessaline.png",
                                       "To use PixTessalineFilter you need to add lookup_tessaline.png from "
                                       "Pix/framework/Resources to your application bundle.");
  auto lookup = std::make_shared<PixLookupFilter>();
  addFilter(lookup);
  attach(lookupImageSource_, lookup);
  setInitialFilters({lookup});
  setTerminalFilter(lookup);
}

}  // namespace pix
