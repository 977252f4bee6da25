#include "camera/filters/VXFilterLookup.h"

#include "pix/filters/PixLookupFilter.h"

namespace camera {

VXFilterLookup::VXFilterLookup() : VXFilterTexture6(pix::PixLookupFilter::fragmentShader()) {
  // Input 0 is read only at the fragment's own texel (the table on input 1
  // is read between texels and keeps its filtering).
  samplesInputAtTexelCentres_ = true;
}

std::string VXFilterLookup::lookFunction() const { return pix::PixLookupFilter::lookFunction("look", "lookTexture"); }

}  // namespace camera
