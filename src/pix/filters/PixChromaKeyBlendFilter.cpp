#include "pix/filters/PixChromaKeyBlendFilter.h"

#include <string>

#include "pix/filters/PixBlendShader.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kChromaKeyBlendFilterUniforms =
    "uniform float thresholdSensitivity;\nuniform float smoothing;\nuniform vec3 colorToReplace;\n";

const char* const kChromaKeyBlendFilterBody =
    "  float keyed = 1.0 - smoothstep(thresholdSensitivity, thresholdSensitivity + smoothing,\n"
    "                                 chromaDistance(base.rgb, colorToReplace));\n"
    "  gl_FragColor = mix(base, overlay, keyed);\n";
}  // namespace

PixChromaKeyBlendFilter::PixChromaKeyBlendFilter()
    : PixTwoInputFilter(blendShader(kChromaKeyBlendFilterBody,
                                    std::string(kChromaKeyBlendFilterUniforms) + kPixChromaDistanceFunction)) {
  thresholdSensitivityUniform_ = uniformLocation(filterProgram_, "thresholdSensitivity");
  smoothingUniform_ = uniformLocation(filterProgram_, "smoothing");
  colorToReplaceUniform_ = uniformLocation(filterProgram_, "colorToReplace");
  setThresholdSensitivity(0.4f);
  setSmoothing(0.1f);
  setColorToReplaceRed(0.0f, 1.0f, 0.0f);
}

void PixChromaKeyBlendFilter::setThresholdSensitivity(float value) {
  thresholdSensitivity_ = value;
  setFloat(value, thresholdSensitivityUniform_, filterProgram_);
}

void PixChromaKeyBlendFilter::setSmoothing(float value) {
  smoothing_ = value;
  setFloat(value, smoothingUniform_, filterProgram_);
}

void PixChromaKeyBlendFilter::setColorToReplaceRed(float red, float green, float blue) {
  setVec3({red, green, blue}, colorToReplaceUniform_, filterProgram_);
}

}  // namespace pix
