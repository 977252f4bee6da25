/*
 * Renders the input through a vertex shader that applies a user transform and an orthographic
 * projection, while the fragment side passes colour through. setTransform3D narrows the double
 * matrix to floats for its uniform. setupFilterForSize, setIgnoreAspectRatio and setAnchorTopLeft
 * rebuild the projection. newFrameReadyAtTime draws a quad whose extents follow the same aspect
 * and anchor settings.
 */
#include "pix/filters/PixTransformFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// The projection multiplies from the right, and in GLSL a vector times a matrix applies that
// matrix transposed.
const char* const kTransformFilterVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform mat4 transformMatrix;
uniform mat4 orthographicMatrix;
varying vec2 textureCoordinate;
void main() {
  gl_Position = transformMatrix * vec4(position.xyz, 1.0) * orthographicMatrix;
  textureCoordinate = inputTextureCoordinate.xy;
}
)";
}  // namespace

PixTransformFilter::PixTransformFilter()
    : PixFilter(kTransformFilterVertexShader, kPixPassthroughFragmentShaderString) {
  transformMatrixUniform_ = uniformLocation(filterProgram_, "transformMatrix");
  orthographicMatrixUniform_ = uniformLocation(filterProgram_, "orthographicMatrix");
  setTransform3D(plat::Transform3D::identity());
}

void PixTransformFilter::setTransform3D(const plat::Transform3D& t) {
  transform3D_ = t;
  auto f = [](double v) { return static_cast<float>(v); };
  // Copies m11..m44 in order into the four members, narrowing each double to float.
  const PixMatrix4x4 matrix{{f(t.m11), f(t.m12), f(t.m13), f(t.m14)},
                            {f(t.m21), f(t.m22), f(t.m23), f(t.m24)},
                            {f(t.m31), f(t.m32), f(t.m33), f(t.m34)},
                            {f(t.m41), f(t.m42), f(t.m43), f(t.m44)}};
  setMatrix4f(matrix, transformMatrixUniform_, filterProgram_);
}

void PixTransformFilter::setAffineTransform(const plat::AffineTransform& transform) {
  setTransform3D(plat::Transform3D::makeAffineTransform(transform));
}

void PixTransformFilter::loadOrthoMatrix(PixMatrix4x4& matrix, float left, float right, float bottom, float top,
                                         float near, float far) const {
  // Anchored, the scale doubles and the offset is -1, so the quad's 0..1 in x and 0..m in y both
  // land on -1..1. Unanchored with m = 0.75, the y scale is 2 / 1.5 ≈ 1.33, so ±0.75 maps to ±1.
  const float s = anchorTopLeft_ ? 4.0f : 2.0f;
  matrix = PixMatrix4x4{};
  matrix.one.one = s / (right - left);
  matrix.two.two = s / (top - bottom);
  matrix.three.three = s / (far - near);
  matrix.one.four = anchorTopLeft_ ? -1.0f : -(right + left) / (right - left);
  matrix.two.four = anchorTopLeft_ ? -1.0f : -(top + bottom) / (top - bottom);
  matrix.three.four = -(far + near) / (far - near);
  matrix.four.four = 1.0f;
}

void PixTransformFilter::setupFilterForSize(PixSize size) {
  // Skips when the square projection is in force, or when the width is zero or less, which would
  // make the ratio below divide by zero.
  if (ignoreAspectRatio_ || size.width <= 0) return;
  const float m = size.height / size.width;
  loadOrthoMatrix(orthographicMatrix_, -1, 1, -m, m, -1, 1);
  setMatrix4f(orthographicMatrix_, orthographicMatrixUniform_, filterProgram_);
}

void PixTransformFilter::setIgnoreAspectRatio(bool value) {
  ignoreAspectRatio_ = value;
  if (value) {
    loadOrthoMatrix(orthographicMatrix_, -1, 1, -1, 1, -1, 1);
    setMatrix4f(orthographicMatrix_, orthographicMatrixUniform_, filterProgram_);
  } else {
    // Turning the flag off recomputes the projection from the current framebuffer size.
    setupFilterForSize(sizeOfFBO());
  }
}

void PixTransformFilter::setAnchorTopLeft(bool value) {
  anchorTopLeft_ = value;
  // Re-running the aspect setter rebuilds the projection with the new anchor.
  setIgnoreAspectRatio(ignoreAspectRatio_);
}

void PixTransformFilter::newFrameReadyAtTime(const plat::MediaTime& frameTime, int) {
  const PixSize size = sizeOfFBO();
  const GLfloat m = size.width > 0 ? size.height / size.width : 1.0f;
  const GLfloat left = anchorTopLeft_ ? 0.0f : -1.0f;
  const GLfloat top = ignoreAspectRatio_ ? 1.0f : m;
  const GLfloat bottom = anchorTopLeft_ ? 0.0f : -top;
  const GLfloat vertices[8] = {left, bottom, 1.0f, bottom, left, top, 1.0f, top};
  // The retain count is set to the number of targets before the draw.
  outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size());
  renderToTextureWithVertices(vertices, coordinatesForRotation(inputRotation_), filterSourceTexture_);
  informTargetsAboutNewFrameAtTime(frameTime);
}

}  // namespace pix
