/*
 * Both passes run the same red-channel dilation shaders, built for the step count of the radius,
 * and sample at whole texel steps.
 */
#include "pix/filters/PixDilationFilter.h"

#include "pix/filters/PixMorphologyShaders.h"

namespace pix {

PixDilationFilter::PixDilationFilter(unsigned radius)
    : PixTwoPassTextureSamplingFilter(
          morphologyVertexShader(morphologyStepsForRadius(radius)),
          morphologyFragmentShader(morphologyStepsForRadius(radius), PixMorphologyOperation::Dilation,
                                   PixMorphologyChannels::Red),
          morphologyVertexShader(morphologyStepsForRadius(radius)),
          morphologyFragmentShader(morphologyStepsForRadius(radius), PixMorphologyOperation::Dilation,
                                   PixMorphologyChannels::Red)) {
  setSamplesAtWholeSteps(true);
  // When the radius comes to a single step, a square-neighbourhood dilation shader is also set
  // through setSquareShader.
  if (morphologyStepsForRadius(radius) == 1)
    setSquareShader(morphologySquareFragmentShader(PixMorphologyOperation::Dilation, PixMorphologyChannels::Red));
}

}  // namespace pix
