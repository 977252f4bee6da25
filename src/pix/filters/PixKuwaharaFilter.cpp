/*
 * Runs the general Kuwahara shader, whose window size comes from the integer radius uniform;
 * radius starts at 3 and each set uploads at once.
 */
#include "pix/filters/PixKuwaharaFilter.h"

#include "pix/filters/PixKuwaharaShader.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

PixKuwaharaFilter::PixKuwaharaFilter() : PixFilter(kuwaharaShader()) {
  radiusUniform_ = uniformLocation(filterProgram_, "radius");
  setRadius(3);
}

void PixKuwaharaFilter::setRadius(unsigned value) {
  radius_ = value;
  setInteger(static_cast<GLint>(value), radiusUniform_, filterProgram_);
}

}  // namespace pix
