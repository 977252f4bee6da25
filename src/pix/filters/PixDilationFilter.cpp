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
}

}  // namespace pix
