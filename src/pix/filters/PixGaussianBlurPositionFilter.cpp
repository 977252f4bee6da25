// The first pass reads the input through its rotation, so it works in the
// input's texture space; the second reads the first pass's framebuffer, which
// is in the output's orientation. The radius is measured in units of the
// input's width. For quarter turns the centre, the aspect ratio and the
// radius therefore differ between the two passes: the first gets the centre
// mapped into the input's frame and the input's height / width, the second
// the centre as given, the output's height / width and the radius in units
// of the output's width, so both passes blur the same circle. Both passes
// run one program (the same sources), so the values go in before each pass,
// as the texel offsets do, rather than through the recorded uniform blocks.
#include "pix/filters/PixGaussianBlurPositionFilter.h"

#include "pix/filters/PixNineTapKernel.h"
#include "pix/filters/PixUniformLookup.h"
#include "platform/core/Format.h"

namespace pix {

namespace {

std::string fragmentShader() {
  return "uniform sampler2D inputImageTexture;\n"
         "uniform highp float aspectRatio;\nuniform highp vec2 blurCenter;\nuniform highp float blurRadius;\n"
         "varying highp vec2 textureCoordinate;\nvarying highp vec2 blurCoordinates[9];\nvoid main() {\n"
         "  highp vec2 textureCoordinateToUse = vec2(textureCoordinate.x, textureCoordinate.y * aspectRatio + 0.5 - "
         "0.5 * aspectRatio);\n"
         "  if (distance(blurCenter, textureCoordinateToUse) < blurRadius) {\n    gl_FragColor = " +
         nineTapKernelSum([](int i) { return plat::format("texture2D(inputImageTexture, blurCoordinates[%d])", i); }) +
         ";\n  } else {\n    gl_FragColor = texture2D(inputImageTexture, textureCoordinate);\n  }\n}\n";
}

const std::string& orOwn(const std::string& given, const std::string& own) { return given.empty() ? own : given; }

}  // namespace

PixGaussianBlurPositionFilter::PixGaussianBlurPositionFilter(const std::string& firstVertexShader,
                                                             const std::string& firstFragmentShader,
                                                             const std::string& secondVertexShader,
                                                             const std::string& secondFragmentShader)
    : PixTwoPassTextureSamplingFilter(orOwn(firstVertexShader, kNineStepVertexShader),
                                      orOwn(firstFragmentShader, fragmentShader()),
                                      orOwn(secondVertexShader, kNineStepVertexShader),
                                      orOwn(secondFragmentShader, fragmentShader())) {
  blurCenterUniform_ = uniformLocation(filterProgram_, "blurCenter");
  blurRadiusUniform_ = uniformLocation(filterProgram_, "blurRadius");
  aspectRatioUniform_ = uniformLocation(filterProgram_, "aspectRatio");
  secondBlurCenterUniform_ = uniformLocation(secondFilterProgram_, "blurCenter");
  secondBlurRadiusUniform_ = uniformLocation(secondFilterProgram_, "blurRadius");
  secondAspectRatioUniform_ = uniformLocation(secondFilterProgram_, "aspectRatio");
  setBlurSize(1.0f);
}

void PixGaussianBlurPositionFilter::setBlurSize(float value) {
  blurSize_ = value;
  setVerticalTexelSpacing(value);
  setHorizontalTexelSpacing(value);
}

void PixGaussianBlurPositionFilter::setBlurRadius(float value) { blurRadius_ = value; }

void PixGaussianBlurPositionFilter::setBlurCenter(PixPoint centre) { blurCenter_ = centre; }

void PixGaussianBlurPositionFilter::setAspectRatio(float value) { aspectRatio_ = value; }

void PixGaussianBlurPositionFilter::setUniformsForProgramAtIndex(unsigned programIndex) {
  PixTwoPassTextureSamplingFilter::setUniformsForProgramAtIndex(programIndex);
  if (programIndex == 0) {
    const PixPoint centre = rotatedPoint(blurCenter_, inputRotation_);
    glUniform2f(blurCenterUniform_, centre.x, centre.y);
    glUniform1f(blurRadiusUniform_, blurRadius_);
    glUniform1f(aspectRatioUniform_, aspectRatio_);
  } else {
    const bool turned = isQuarterTurn(inputRotation_) && aspectRatio_ != 0;
    glUniform2f(secondBlurCenterUniform_, blurCenter_.x, blurCenter_.y);
    glUniform1f(secondBlurRadiusUniform_, turned ? blurRadius_ / aspectRatio_ : blurRadius_);
    glUniform1f(secondAspectRatioUniform_, turned ? 1.0f / aspectRatio_ : aspectRatio_);
  }
}

void PixGaussianBlurPositionFilter::adjustAspectRatio() {
  const PixSize size = inputTextureSize_;
  if (size.width <= 0 || size.height <= 0) return;
  setAspectRatio(isQuarterTurn(inputRotation_) ? size.width / size.height : size.height / size.width);
}

void PixGaussianBlurPositionFilter::setInputSize(PixSize size, int textureIndex) {
  const PixSize old = inputTextureSize_;
  PixTwoPassTextureSamplingFilter::setInputSize(size, textureIndex);
  if (!size.isZero() && !(old == inputTextureSize_)) adjustAspectRatio();
}

void PixGaussianBlurPositionFilter::setInputRotation(PixRotationMode rotation, int textureIndex) {
  PixTwoPassTextureSamplingFilter::setInputRotation(rotation, textureIndex);
  adjustAspectRatio();
}

void PixGaussianBlurPositionFilter::forceProcessingAtSize(PixSize size) {
  PixTwoPassTextureSamplingFilter::forceProcessingAtSize(size);
  adjustAspectRatio();
}

}  // namespace pix
