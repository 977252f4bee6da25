#include "pix/filters/PixErosionFilter.h"

#include "pix/filters/PixMorphologyShaders.h"

namespace pix {

PixErosionFilter::PixErosionFilter(unsigned radius)
    : PixTwoPassTextureSamplingFilter(
          morphologyVertexShader(morphologyStepsForRadius(radius)),
          morphologyFragmentShader(morphologyStepsForRadius(radius), PixMorphologyOperation::Erosion,
                                   PixMorphologyChannels::Red),
          morphologyVertexShader(morphologyStepsForRadius(radius)),
          morphologyFragmentShader(morphologyStepsForRadius(radius), PixMorphologyOperation::Erosion,
                                   PixMorphologyChannels::Red)) {
  setSamplesAtWholeSteps(true);
  if (morphologyStepsForRadius(radius) == 1)
    setSquareShader(morphologySquareFragmentShader(PixMorphologyOperation::Erosion, PixMorphologyChannels::Red));
}

}  // namespace pix
