/*
 * Builds the derivative shader on the Sobel filter so the inherited setEdgeStrength drives its
 * edgeStrength uniform; the blue channel adds 1 and halves, storing a product of -1 as 0 and 0 as
 * 0.5.
 */
#include "pix/filters/PixXYDerivativeFilter.h"

#include "pix/filters/PixNeighbourhoodShader.h"

namespace pix {

PixXYDerivativeFilter::PixXYDerivativeFilter()
    : PixSobelEdgeDetectionFilter(neighbourhoodShader(
          "  float verticalDerivative = (-tl - t - tr + bl + b + br) * edgeStrength;\n"
          "  float horizontalDerivative = (-bl - l - tl + br + r + tr) * edgeStrength;\n"
          "  gl_FragColor = vec4(horizontalDerivative * horizontalDerivative, verticalDerivative * verticalDerivative,\n"
          "                      ((verticalDerivative * horizontalDerivative) + 1.0) / 2.0, 1.0);\n",
          "uniform float edgeStrength;")) {
  setEdgeStrength(1.0f);
}

}  // namespace pix
