#include "pix/filters/PixHistogramFilter.h"

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace pix {

namespace {

// Level v lands at the centre of column v: x = -1 + (v + 0.5) / 128.
std::string vertexShader(const char* level, const char* factor) {
  return plat::format(
      "attribute vec4 position;\nvarying vec3 colorFactor;\nvoid main() {\n  colorFactor = %s;\n"
      "  gl_Position = vec4(-1.0 + ((%s + 0.5) * 0.0078125), 0.0, 0.0, 1.0);\n  gl_PointSize = 1.0;\n}\n",
      factor, level);
}

const char* const kAccumulationFragmentShader = R"(varying lowp vec3 colorFactor;
void main() {
  gl_FragColor = vec4(colorFactor * 0.00390625, 1.0);
}
)";

std::string vertexShaderForType(PixHistogramType type) {
  switch (type) {
    case PixHistogramGreen: return vertexShader("position.y", "vec3(0.0, 1.0, 0.0)");
    case PixHistogramBlue: return vertexShader("position.z", "vec3(0.0, 0.0, 1.0)");
    case PixHistogramLuminance:
      return vertexShader("dot(position.xyz, vec3(0.2125, 0.7154, 0.0721))", "vec3(1.0, 1.0, 1.0)");
    case PixHistogramRed:
    case PixHistogramRGB: break;
  }
  return vertexShader("position.x", "vec3(1.0, 0.0, 0.0)");
}

}  // namespace

PixHistogramFilter::PixHistogramFilter(PixHistogramType type)
    : PixFilter(vertexShaderForType(type), kAccumulationFragmentShader, {"position"}), histogramType_(type) {
  VX_ASSERT(type >= PixHistogramRed && type <= PixHistogramLuminance, "PixHistogramFilter: unknown histogram type");
  if (type == PixHistogramRGB) {
    dispatchSyncOnContextQueue([&] {
      PixContext::useImageProcessingContext();
      secondFilterProgram_ =
          linkedProgram(vertexShaderForType(PixHistogramGreen), kAccumulationFragmentShader, {"position"});
      thirdFilterProgram_ =
          linkedProgram(vertexShaderForType(PixHistogramBlue), kAccumulationFragmentShader, {"position"});
      secondFilterPositionAttribute_ = static_cast<GLint>(secondFilterProgram_->attributeIndex("position"));
      thirdFilterPositionAttribute_ = static_cast<GLint>(thirdFilterProgram_->attributeIndex("position"));
    });
  }
}

PixHistogramFilter::~PixHistogramFilter() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    readBack_ = PixTextureReadBack();
  });
}

void PixHistogramFilter::renderToTextureWithVertices(const GLfloat*, const GLfloat*, GLuint sourceTexture) {
  VX_ASSERT(outputTextureOptions_.internalFormat == GL_RGBA,
            "The output texture format for this filter must be GL_RGBA.");
  VX_ASSERT(outputTextureOptions_.type == GL_UNSIGNED_BYTE,
            "The type of the output texture of this filter must be GL_UNSIGNED_BYTE.");
  if (preventRendering_) return;
  const int width = static_cast<int>(inputTextureSize_.width), height = static_cast<int>(inputTextureSize_.height);
  if (width <= 0 || height <= 0) return;
  // The buffer follows the frame size.
  readBack_.read(sourceTexture, inputTextureSize_, vertexSamplingCoordinates_);

  setFilterFBO();
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_BLEND);
  const GLsizei count = static_cast<GLsizei>(static_cast<size_t>(width) * static_cast<size_t>(height) /
                                             downsamplingFactor_);
  drawPoints(filterProgram_, filterPositionAttribute_, count);
  if (histogramType_ == PixHistogramRGB) {
    drawPoints(secondFilterProgram_, secondFilterPositionAttribute_, count);
    drawPoints(thirdFilterProgram_, thirdFilterPositionAttribute_, count);
  }
  glDisable(GL_BLEND);
}

void PixHistogramFilter::drawPoints(const std::shared_ptr<GLProgram>& program, GLint positionAttribute,
                                    GLsizei count) {
  PixContext::setActiveShaderProgram(program);
  // Attribute arrays are context state: only "position" may be read here, so
  // the pipeline's texture-coordinate array (attribute 1) is off for the draw.
  glDisableVertexAttribArray(1);
  glEnableVertexAttribArray(static_cast<GLuint>(positionAttribute));
  glVertexAttribPointer(static_cast<GLuint>(positionAttribute), 4, GL_UNSIGNED_BYTE, GL_FALSE,
                        static_cast<GLsizei>(4 * downsamplingFactor_), vertexSamplingCoordinates_.data());
  glDrawArrays(GL_POINTS, 0, count);
  glEnableVertexAttribArray(1);
}

}  // namespace pix
