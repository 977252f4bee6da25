#include "pix/filters/PixRGBDilationFilter.h"

#include "pix/filters/PixMorphologyShaders.h"

namespace pix {

PixRGBDilationFilter::PixRGBDilationFilter(unsigned radius)
    : PixTwoPassTextureSamplingFilter(
          morphologyVertexShader(morphologyStepsForRadius(radius)),
          morphologyFragmentShader(morphologyStepsForRadius(radius), PixMorphologyOperation::Dilation,
                                   PixMorphologyChannels::Rgba),
          morphologyVertexShader(morphologyStepsForRadius(radius)),
          morphologyFragmentShader(morphologyStepsForRadius(radius), PixMorphologyOperation::Dilation,
                                   PixMorphologyChannels::Rgba)) {
  setSamplesAtWholeSteps(true);
}

}  // namespace pix
