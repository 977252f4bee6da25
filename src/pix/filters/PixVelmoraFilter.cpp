#include "pix/filters/PixVelmoraFilter.h"

#include "pix/filters/PixLookupFilter.h"

namespace pix {

PixVelmoraFilter::PixVelmoraFilter() {
  lookupImageSource_ = loadLookupImage("lookup_velmora.png",
                                       "To use PixVelmoraFilter you need to add lookup_velmora.png from "
                                       "Pix/framework/Resources to your application bundle.");
  auto lookup = std::make_shared<PixLookupFilter>();
  addFilter(lookup);
  attach(lookupImageSource_, lookup);
  setInitialFilters({lookup});
  setTerminalFilter(lookup);
}

}  // namespace pix
