/*
 * The kernel sums to zero, so flat areas give 0 + 0.5, mid-grey; alpha comes from the centre
 * pixel.
 */
#include "pix/filters/PixLaplacianFilter.h"

namespace pix {

PixLaplacianFilter::PixLaplacianFilter()
    : Pix3x3ConvolutionFilter(fragmentShaderWithOutput("vec4(resultColor + vec3(0.5), centerColor.a)")) {
  setConvolutionKernel({{0.5f, 1.0f, 0.5f}, {1.0f, -6.0f, 1.0f}, {0.5f, 1.0f, 0.5f}});
}

}  // namespace pix
