/*
 * Builds both passes of a four-channel erosion from the shared morphology shader generators.
 */
#include "pix/filters/PixRGBErosionFilter.h"

#include "pix/filters/PixMorphologyShaders.h"

namespace pix {

// Both passes share one shader text; the step count comes from morphologyStepsForRadius, which
// limits the radius.
PixRGBErosionFilter::PixRGBErosionFilter(unsigned radius)
    : PixTwoPassTextureSamplingFilter(
          morphologyVertexShader(morphologyStepsForRadius(radius)),
          morphologyFragmentShader(morphologyStepsForRadius(radius), PixMorphologyOperation::Erosion,
                                   PixMorphologyChannels::Rgba),
          morphologyVertexShader(morphologyStepsForRadius(radius)),
          morphologyFragmentShader(morphologyStepsForRadius(radius), PixMorphologyOperation::Erosion,
                                   PixMorphologyChannels::Rgba)) {
  setSamplesAtWholeSteps(true);
  // When the radius comes to one step, a square-neighbourhood fragment shader is handed over as
  // well.
  if (morphologyStepsForRadius(radius) == 1)
    setSquareShader(morphologySquareFragmentShader(PixMorphologyOperation::Erosion, PixMorphologyChannels::Rgba));
}

}  // namespace pix
