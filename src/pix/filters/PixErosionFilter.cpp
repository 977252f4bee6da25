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
}

}  // namespace pix
