/*
 * Draws lines given as (slope, intercept) pairs in -1..1 coordinates into the filter's
 * framebuffer: renderLinesFromArray turns each pair into two endpoints, then draws them as
 * GL_LINES in lineColor with additive blending and tells targets about the frame.
 */
#include "pix/filters/PixLineGenerator.h"

#include <algorithm>

#include "pix/PixContext.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
const char* const kLineGeneratorVertexShader = R"(attribute vec4 position;
void main() {
  gl_Position = position;
}
)";

const char* const kLineGeneratorFragmentShader = R"(precision highp float;
uniform vec3 lineColor;
void main() {
  gl_FragColor = vec4(lineColor, 1.0);
}
)";
}  // namespace

PixLineGenerator::PixLineGenerator()
    : PixFilter(kLineGeneratorVertexShader, kLineGeneratorFragmentShader, {"position"}) {
  lineColorUniform_ = uniformLocation(filterProgram_, "lineColor");
  // Defaults: width 1 and green lines.
  setLineWidth(1.0f);
  setLineColorRed(0.0f, 1.0f, 0.0f);
}

void PixLineGenerator::setLineWidth(float value) {
  lineWidth_ = value;
  // glLineWidth is GL context state, so it is set on the context queue.
  dispatchSyncOnContextQueue([&] {
    PixContext::setActiveShaderProgram(filterProgram_);
    glLineWidth(value);
  });
}

void PixLineGenerator::setLineColorRed(float red, float green, float blue) {
  setVec3({red, green, blue}, lineColorUniform_, filterProgram_);
}

void PixLineGenerator::renderLinesFromArray(const GLfloat* lineSlopeAndIntercepts, unsigned count,
                                            const plat::MediaTime& frameTime) {
  if (preventRendering_) return;
  // The endpoint buffer is allocated once, four floats per line, and reused.
  if (lineCoordinates_.empty()) lineCoordinates_.assign(kMaximumLines * 4, 0.0f);
  const unsigned lines = std::min(count, kMaximumLines);
  for (unsigned i = 0; i < lines; ++i) {
    const GLfloat slope = lineSlopeAndIntercepts[2 * i], intercept = lineSlopeAndIntercepts[2 * i + 1];
    GLfloat* segment = &lineCoordinates_[4 * i];
    // A slope above 9000 marks a vertical line at x = intercept, from y = -1 to 1. Otherwise
    // endpoints sit at x = -1 and 1: slope 0.5, intercept 0.2 gives (-1, -0.3) to (1, 0.7).
    if (slope > 9000.0f) {
      segment[0] = intercept, segment[1] = -1.0f, segment[2] = intercept, segment[3] = 1.0f;
    } else {
      segment[0] = -1.0f, segment[1] = intercept - slope, segment[2] = 1.0f, segment[3] = slope + intercept;
    }
  }
  dispatchSyncOnContextQueue([&] {
    PixContext::setActiveShaderProgram(filterProgram_);
    setFilterFBO();
    setUniformsForProgramAtIndex(0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlendEquation(GL_FUNC_ADD);
    // Additive blending: where lines cross or overlap their colours sum.
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    // Attribute arrays are context state: only "position" is read here.
    glDisableVertexAttribArray(1);
    glVertexAttribPointer(static_cast<GLuint>(filterPositionAttribute_), 2, GL_FLOAT, GL_FALSE, 0,
                          lineCoordinates_.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines * 2));
    glEnableVertexAttribArray(1);
    glDisable(GL_BLEND);
    informTargetsAboutNewFrameAtTime(frameTime);
  });
}

}  // namespace pix
