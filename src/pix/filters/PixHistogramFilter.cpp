/*
 * Each render reads the source texture back into a byte buffer, then builds the 256 x 3 output one
 * of two ways. The channel types count those bytes on the CPU and upload all three rows. Luminance
 * instead hands the same bytes to the GPU as point positions and sums them with additive blending.
 * Both paths take one pixel every downsamplingFactor pixels, so they see the same samples.
 */
#include "pix/filters/PixHistogramFilter.h"

#include <algorithm>
#include <array>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace pix {

namespace {

// Level v lands at the centre of column v: x = -1 + (v + 0.5) / 128.
std::string vertexShader(const char* level, const char* factor) {
  // For example, level 255 gives x = -1 + 255.5 / 128 ≈ 0.996, which a 256-wide viewport maps to
  // the centre of column 255. y = 0 lands in the middle of the three rows.
  return plat::format(
      "attribute vec4 position;\nvarying vec3 colorFactor;\nvoid main() {\n  colorFactor = %s;\n"
      "  gl_Position = vec4(-1.0 + ((%s + 0.5) * 0.0078125), 0.0, 0.0, 1.0);\n  gl_PointSize = 1.0;\n}\n",
      factor, level);
}

// Under the GL_ONE, GL_ONE blend, each point adds 1/256 to its channels. Alpha stays at 1 on top
// of the opaque clear.
const char* const kAccumulationFragmentShader = R"(varying lowp vec3 colorFactor;
void main() {
  gl_FragColor = vec4(colorFactor * 0.00390625, 1.0);
}
)";

// Red and RGB share the red program. RGB is counted on the CPU and never draws points.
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
}

PixHistogramFilter::~PixHistogramFilter() {
  // The read-back is replaced on the context queue with the image processing context current, so
  // its GL resources are released there.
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
  // Both early returns leave the output texture as it was, with no read-back, upload or draw.
  if (preventRendering_) return;
  const int width = static_cast<int>(inputTextureSize_.width), height = static_cast<int>(inputTextureSize_.height);
  if (width <= 0 || height <= 0) return;
  // The buffer follows the frame size.
  readBack_.read(sourceTexture, inputTextureSize_, vertexSamplingCoordinates_);

  setFilterFBO();
  // For example, 640 x 480 at the default factor of 16 gives 19200 samples, one every 64 bytes.
  // The last sample is pixel 307184 of 307200.
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) / downsamplingFactor_;
  // The channel types upload and return before any clear or blend, so their output is exactly the
  // uploaded rows.
  if (histogramType_ != PixHistogramLuminance) {
    uploadChannelCounts(count);
    return;
  }
  // Clearing to opaque black makes the blended points add onto zero counts.
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_BLEND);
  drawPoints(filterProgram_, filterPositionAttribute_, static_cast<GLsizei>(count));
  glDisable(GL_BLEND);
}

void PixHistogramFilter::uploadChannelCounts(size_t count) {
  // Each sampled pixel adds 1/256 to its level's channel, which an 8-bit
  // framebuffer rounds to one step: the byte is the count, held at 255.
  std::array<std::array<uint32_t, 256>, 3> counts{};
  const size_t stride = 4 * static_cast<size_t>(downsamplingFactor_);
  const uint8_t* pixel = vertexSamplingCoordinates_.data();
  const bool all = histogramType_ == PixHistogramRGB;
  // Red, green and blue are 0, 1 and 2, so `only` indexes both the count table and the byte within
  // the pixel.
  const int only = all ? -1 : static_cast<int>(histogramType_);
  for (size_t i = 0; i < count; ++i, pixel += stride) {
    if (all) {
      ++counts[0][pixel[0]];
      ++counts[1][pixel[1]];
      ++counts[2][pixel[2]];
    } else {
      ++counts[static_cast<size_t>(only)][pixel[only]];
    }
  }
  // Rows 0 and 2 keep the clear colour, opaque black; the counted row's
  // alpha is full as well.
  levelRows_.assign(256 * 3 * 4, 0);
  for (size_t level = 0; level < 256; ++level) {
    uint8_t* row1 = &levelRows_[(256 + level) * 4];
    // The count is capped at 255 to match the saturation that the blended path gets from an 8-bit
    // framebuffer.
    for (size_t k = 0; k < 3; ++k) row1[k] = static_cast<uint8_t>(std::min<uint32_t>(counts[k][level], 255));
    row1[3] = 255;
    levelRows_[level * 4 + 3] = 255;
    levelRows_[(512 + level) * 4 + 3] = 255;
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, outputTexture_.get());
  // Alignment 4 fits, because each row is 256 * 4 = 1024 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 3, GL_RGBA, GL_UNSIGNED_BYTE, levelRows_.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

void PixHistogramFilter::drawPoints(const std::shared_ptr<GLProgram>& program, GLint positionAttribute,
                                    GLsizei count) {
  PixContext::setActiveShaderProgram(program);
  // Attribute arrays are context state: only "position" may be read here, so
  // the pipeline's texture-coordinate array (attribute 1) is off for the draw.
  glDisableVertexAttribArray(1);
  glEnableVertexAttribArray(static_cast<GLuint>(positionAttribute));
  // Unnormalised GL_UNSIGNED_BYTE makes each position component the level itself (0..255). The
  // stride of 4 * factor bytes skips the pixels between samples.
  glVertexAttribPointer(static_cast<GLuint>(positionAttribute), 4, GL_UNSIGNED_BYTE, GL_FALSE,
                        static_cast<GLsizei>(4 * downsamplingFactor_), vertexSamplingCoordinates_.data());
  glDrawArrays(GL_POINTS, 0, count);
  // Attribute 1 is turned back on so the pipeline's next draw finds its texture-coordinate array
  // enabled.
  glEnableVertexAttribArray(1);
}

}  // namespace pix
