#pragma once
// The camera's conversion pass with its colour matrix written into the
// shader as constants. llvmpipe runs such a pass about a fifth cheaper than
// one reading the matrix from uniforms, but every new matrix costs a shader
// compile (tens of milliseconds, on the context queue). So a program is
// baked for the first matrix at once and afterwards at most once every
// `kFramesBetweenBakes` frames: a matrix that changes every frame (a filter
// being animated) runs on the uniform program meanwhile, and the matrix it
// settles on is baked within that many frames. One baked program is kept.
// Context queue only.
#include <GLES2/gl2.h>

#include <array>
#include <memory>

namespace pix {

class GLProgram;

class PixBakedConversion {
 public:
  static constexpr unsigned kFramesBetweenBakes = 30;

  // `columns`: the 3x3 matrix in column order, applied to (Y, Cb, Cr) as
  // sampled; `offset` is added after it. Returns the program to draw this
  // frame with (made current), or null: draw with the uniform program.
  GLProgram* programFor(const std::array<GLfloat, 9>& columns, const std::array<GLfloat, 3>& offset);

  GLint positionAttribute() const { return positionAttribute_; }
  GLint textureCoordinateAttribute() const { return textureCoordinateAttribute_; }

 private:
  std::shared_ptr<GLProgram> program_;
  std::array<GLfloat, 9> columns_{};
  std::array<GLfloat, 3> offset_{};
  unsigned framesSinceBake_ = kFramesBetweenBakes;
  GLint positionAttribute_ = -1;
  GLint textureCoordinateAttribute_ = -1;
};

}  // namespace pix
