#include "camera/filters/VXFilterLookup.h"

#include "pix/filters/PixLookupFilter.h"

namespace camera {

VXFilterLookup::VXFilterLookup() : VXFilterTexture6(pix::PixLookupFilter::fragmentShader()) {}

std::string VXFilterLookup::lookFunction() const { return pix::PixLookupFilter::lookFunction("look", "lookTexture"); }

}  // namespace camera
