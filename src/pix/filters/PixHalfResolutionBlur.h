#pragma once
// A wide Gaussian blur drawn mostly at half resolution. A software
// rasteriser pays for every texture fetch, and a sigma of 8 needs 19 merged
// fetches in each of two full-size passes; a picture that smooth loses
// nothing at half size. Four passes instead:
//   reduce   full -> half size, each half-size texel the [1 3 3 1]/8 average
//            of the 4 x 4 pixels around its 2 x 2 block (four linear
//            fetches); the [1 3 3 1] taps keep fine patterns from folding
//            into the blur's pass band,
//   vertical and horizontal
//            the fitted kernel at half size, one nearest fetch per tap,
//   enlarge  half -> full size, one linear fetch.
// The half-size texture has a margin of one texel on every side holding
// the picture's edge pixels extended outward, so edges come out as the
// full-size blur clamps them. The half-size kernel is fitted (least squares
// on the step responses) so that the whole chain matches the full-size
// kernel; for sigma 4 and above the two differ by about a quarter of a level
// on a sharp edge. The blur's owner links the programs; everything here runs
// on the context queue.
#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

#include "pix/PixTypes.h"
#include "platform/gl/GlObject.h"

namespace pix {

class GLProgram;

class PixHalfResolutionBlur {
 public:
  struct Programs {
    std::shared_ptr<GLProgram> reduce, blur, enlarge;
  };

  // The smallest sigma this path draws within a level of the full-size blur.
  static constexpr float kMinimumSigma = 4.0f;
  // Half-size weights k[0..n] (k[i] at +-i half-size texels) whose chain
  // best matches the full-size symmetric weights w[0..r].
  static std::vector<float> fittedWeights(const std::vector<float>& fullWeights);
  // Fragment sources; the vertex shader of all three is the plain one.
  static std::string reduceFragmentShader();
  static std::string blurFragmentShader(const std::vector<float>& halfWeights);
  // Pictures this path can draw: even sides.
  static bool fits(PixSize size);

  explicit PixHalfResolutionBlur(Programs programs);

  // Blurs `source` (unrotated, `size`) into `targetFramebuffer`, whose
  // colour attachment has `size` too.
  void render(GLuint source, PixSize size, GLuint targetFramebuffer);

 private:
  void makeStorage(PixSize halfSize);
  void draw(const std::shared_ptr<GLProgram>& program, GLuint source, bool nearest, const GLfloat* coordinates);

  Programs programs_;
  PixSize halfSize_;
  plat::GlFramebuffer framebuffers_[2];
  plat::GlTexture textures_[2];
};

}  // namespace pix
