/*
 * Renders crosshairs on demand instead of filtering its input. The constructor looks up the width
 * and colour uniforms and uploads the defaults through the setters (width 5, colour (0, 1, 0)).
 * renderCrosshairsFromArray binds the program and this filter's framebuffer, draws one GL point
 * per coordinate pair, and passes the given frame time on to the targets.
 */
#include "pix/filters/PixCrosshairGenerator.h"

#include "pix/PixContext.h"
#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// One point sprite per crosshair, centred on the point. A width of zero or
// less gives a spacing past the sprite, so nothing is drawn rather than
// dividing by zero.
const char* const kCrosshairGeneratorVertexShader = R"(attribute vec4 position;
uniform float crosshairWidth;
varying vec2 centerLocation;
varying float pointSpacing;
void main() {
  gl_Position = vec4(position.xy * 2.0 - 1.0, 0.0, 1.0);
  gl_PointSize = crosshairWidth + 1.0;
  pointSpacing = crosshairWidth > 0.0 ? 1.0 / crosshairWidth : 2.0;
  centerLocation = vec2(pointSpacing * ceil(crosshairWidth / 2.0));
}
)";

// Example for the default width 5: the sprite is 6 pixels, pointSpacing is 0.2 and the centre is
// 0.2 * ceil(2.5) = 0.6 in point coordinates. Each arm covers point coordinates from 0.2 upward
// along its axis and lies within 0.09 of the centre across it. Where the two arms overlap,
// coverage is 2, so colour and alpha both go above 1 there.
const char* const kCrosshairGeneratorFragmentShader = R"(precision highp float;
uniform vec3 crosshairColor;
varying vec2 centerLocation;
varying float pointSpacing;
void main() {
  vec2 distanceFromCenter = abs(centerLocation - gl_PointCoord.xy);
  float vertical = step(pointSpacing, gl_PointCoord.y) * step(distanceFromCenter.x, 0.09);
  float horizontal = step(pointSpacing, gl_PointCoord.x) * step(distanceFromCenter.y, 0.09);
  float coverage = vertical + horizontal;
  gl_FragColor = vec4(crosshairColor * coverage, coverage);
}
)";
}  // namespace

PixCrosshairGenerator::PixCrosshairGenerator()
    : PixFilter(kCrosshairGeneratorVertexShader, kCrosshairGeneratorFragmentShader, {"position"}) {
  crosshairWidthUniform_ = uniformLocation(filterProgram_, "crosshairWidth");
  crosshairColorUniform_ = uniformLocation(filterProgram_, "crosshairColor");
  setCrosshairWidth(5.0f);
  setCrosshairColorRed(0.0f, 1.0f, 0.0f);
}

void PixCrosshairGenerator::setCrosshairWidth(float value) {
  crosshairWidth_ = value;
  setFloat(value, crosshairWidthUniform_, filterProgram_);
}

void PixCrosshairGenerator::setCrosshairColorRed(float red, float green, float blue) {
  setVec3({red, green, blue}, crosshairColorUniform_, filterProgram_);
}

void PixCrosshairGenerator::renderCrosshairsFromArray(const GLfloat* crosshairCoordinates, unsigned count,
                                                      const plat::MediaTime& frameTime) {
  // Returns before any drawing, so the targets receive no frame either.
  if (preventRendering_) return;
  // The [&] capture depends on the dispatch being synchronous: the coordinate pointer and
  // frameTime are read before this call returns.
  dispatchSyncOnContextQueue([&] {
    PixContext::setActiveShaderProgram(filterProgram_);
    setFilterFBO();
    setUniformsForProgramAtIndex(0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Attribute arrays are context state: only "position" is read here.
    glDisableVertexAttribArray(1);
    // Each point is two tightly packed floats, so the array must hold 2 * count floats.
    glVertexAttribPointer(static_cast<GLuint>(filterPositionAttribute_), 2, GL_FLOAT, GL_FALSE, 0,
                          crosshairCoordinates);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    // Turns the attribute array disabled above back on for whatever draws next on the context.
    glEnableVertexAttribArray(1);
    informTargetsAboutNewFrameAtTime(frameTime);
  });
}

}  // namespace pix
