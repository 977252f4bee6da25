/*
 * Builds both passes of a four-channel dilation from the shared morphology shader generators.
 */
#include "pix/filters/PixRGBDilationFilter.h"

#include "pix/filters/PixMorphologyShaders.h"

namespace pix {

// Both passes get the same shader text, built from the radius after morphologyStepsForRadius
// limits it.
PixRGBDilationFilter::PixRGBDilationFilter(unsigned radius)
    : PixTwoPassTextureSamplingFilter(
          morphologyVertexShader(morphologyStepsForRadius(radius)),
          morphologyFragmentShader(morphologyStepsForRadius(radius), PixMorphologyOperation::Dilation,
                                   PixMorphologyChannels::Rgba),
          morphologyVertexShader(morphologyStepsForRadius(radius)),
          morphologyFragmentShader(morphologyStepsForRadius(radius), PixMorphologyOperation::Dilation,
                                   PixMorphologyChannels::Rgba)) {
  setSamplesAtWholeSteps(true);
  // A one-step radius also gets a square-neighbourhood fragment shader.
  if (morphologyStepsForRadius(radius) == 1)
    setSquareShader(morphologySquareFragmentShader(PixMorphologyOperation::Dilation, PixMorphologyChannels::Rgba));
}

}  // namespace pix
