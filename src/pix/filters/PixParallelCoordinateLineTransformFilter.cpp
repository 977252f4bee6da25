/*
 * Draws the Hough accumulator from geometry built on the CPU. Each frame, the edge texture is read
 * back and two segments are written for each lit sampled pixel into a vertex array sized for the
 * input. All of them are drawn in one call into the filter's framebuffer. newFrameReadyAtTime
 * resizes the arrays before rendering whenever the input size changes.
 */
#include "pix/filters/PixParallelCoordinateLineTransformFilter.h"

#include "pix/PixContext.h"
#include "pix/filters/PixPackedCount.h"
#include "platform/core/Assert.h"

namespace pix {

namespace {

const char* const kParallelCoordinateLineTransformFilterVertexShader = R"(attribute vec4 position;
void main() {
  gl_Position = position;
}
)";

// Framebuffer reads let each line add an exact packed count to the value already there; without
// them, blending adds a constant.
std::string fragmentShader(bool framebufferReads) {
  if (framebufferReads)
    return std::string("#extension GL_EXT_shader_framebuffer_fetch : require\n") + kPackedCountEncoder +
           "void main() {\n  gl_FragColor = addOneCount(gl_LastFragData[0]);\n}\n";
  // 0.004 is about one 8-bit step per line on each rgb channel.
  return "const lowp vec4 scalingFactor = vec4(0.004, 0.004, 0.004, 1.0);\n"
         "void main() {\n  gl_FragColor = scalingFactor;\n}\n";
}

}  // namespace

PixParallelCoordinateLineTransformFilter::PixParallelCoordinateLineTransformFilter()
    : PixFilter(kParallelCoordinateLineTransformFilterVertexShader, fragmentShader(PixContext::deviceSupportsFramebufferReads()), {"position"}),
      framebufferReads_(PixContext::deviceSupportsFramebufferReads()) {}

PixParallelCoordinateLineTransformFilter::~PixParallelCoordinateLineTransformFilter() {
  // Releases the read-back's GL objects on the context queue with the context current, waiting
  // until that is done.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    readBack_ = PixTextureReadBack();
  });
}

void PixParallelCoordinateLineTransformFilter::generateLineCoordinates() {
  linesInputSize_ = inputTextureSize_;
  // Reserves room for width * height / 4 pixels at eight floats each; 640x480 gives 76800 slots
  // and 614400 floats.
  maxLinePairsToRender_ =
      static_cast<unsigned>(static_cast<size_t>(inputTextureSize_.width) * static_cast<size_t>(inputTextureSize_.height) / 4);
  lineCoordinates_.assign(static_cast<size_t>(maxLinePairsToRender_) * 8, 0.0f);
}

void PixParallelCoordinateLineTransformFilter::newFrameReadyAtTime(const plat::MediaTime& frameTime, int) {
  outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size());
  if (lineCoordinates_.empty() || !(linesInputSize_ == inputTextureSize_)) generateLineCoordinates();
  renderToTextureWithVertices(nullptr, nullptr, filterSourceTexture_);
  informTargetsAboutNewFrameAtTime(frameTime);
}

void PixParallelCoordinateLineTransformFilter::renderToTextureWithVertices(const GLfloat*, const GLfloat*,
                                                                           GLuint sourceTexture) {
  VX_ASSERT(outputTextureOptions_.internalFormat == GL_RGBA,
            "The output texture format for this filter must be GL_RGBA.");
  VX_ASSERT(outputTextureOptions_.type == GL_UNSIGNED_BYTE,
            "The type of the output texture of this filter must be GL_UNSIGNED_BYTE.");
  if (preventRendering_) return;
  PixContext::useImageProcessingContext();
  // Waits for pending GL work so that the source texture is complete before the read-back.
  glFinish();
  // The edge image, read from its own texture (not whatever is bound).
  readBack_.read(sourceTexture, linesInputSize_, rawImagePixels_);
  const size_t width = static_cast<size_t>(linesInputSize_.width);
  const float w = linesInputSize_.width, h = linesInputSize_.height;
  linePairsToRender_ = 0;
  // Steps eight bytes, which is two RGBA pixels, and tests only red.
  for (size_t i = 0; i < rawImagePixels_.size() && maxLinePairsToRender_ > 0; i += 8) {
    if (rawImagePixels_[i] == 0) continue;
    // With width 640, i = 2568 lies in row 1, column 2.
    const float column = static_cast<float>((i % (4 * width)) / 4), row = static_cast<float>(i / (4 * width));
    const float x = 2.0f * column / w - 1.0f, y = 2.0f * row / h - 1.0f;
    // Once every slot is used, further pixels overwrite the last slot.
    const unsigned pair = linePairsToRender_ < maxLinePairsToRender_ ? linePairsToRender_++ : maxLinePairsToRender_ - 1;
    GLfloat* segment = &lineCoordinates_[static_cast<size_t>(pair) * 8];
    // The vertices are (-1, -y), (0, x), (0, x), (1, y); the two segments share the middle point.
    const GLfloat values[8] = {-1.0f, -y, 0.0f, x, 0.0f, x, 1.0f, y};
    std::copy(values, values + 8, segment);
  }

  PixContext::setActiveShaderProgram(filterProgram_);
  setFilterFBO();
  setUniformsForProgramAtIndex(0);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Blending adds each line onto what is already there; the fetch path does its own adding.
  if (!framebufferReads_) {
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
  } else {
    glLineWidth(1.0f);
  }
  glVertexAttribPointer(static_cast<GLuint>(filterPositionAttribute_), 2, GL_FLOAT, GL_FALSE, 0,
                        lineCoordinates_.data());
  // The texture-coordinate arrays the other filters leave enabled point at
  // four vertices; this draw has no such attributes and many more vertices.
  GLint enabled[3] = {0, 0, 0};
  // Attributes 1 to 3 are turned off for the draw, and those that were on are turned back on after
  // it.
  for (GLuint i = 1; i <= 3; ++i) {
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled[i - 1]);
    if (enabled[i - 1]) glDisableVertexAttribArray(i);
  }
  // Each pair has four vertices.
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(linePairsToRender_ * 4));
  for (GLuint i = 1; i <= 3; ++i)
    if (enabled[i - 1]) glEnableVertexAttribArray(i);
  if (!framebufferReads_) glDisable(GL_BLEND);
}

}  // namespace pix
