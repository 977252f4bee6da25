/*
 * Each setIntensity rebuilds the whole kernel; its centre stays 1, so intensity 0 leaves the image
 * unchanged.
 */
#include "pix/filters/PixEmbossFilter.h"

namespace pix {

PixEmbossFilter::PixEmbossFilter() { setIntensity(1.0f); }

void PixEmbossFilter::setIntensity(float i) {
  intensity_ = i;
  setConvolutionKernel({{-2 * i, -i, 0}, {-i, 1, i}, {0, i, 2 * i}});
}

}  // namespace pix
