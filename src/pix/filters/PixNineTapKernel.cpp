/*
 * Provides shared text pieces of the nine-tap directional blurs: a vertex shader that spaces nine
 * coordinates along one offset, and a helper that writes their weighted sum.
 */
#include "pix/filters/PixNineTapKernel.h"

namespace pix {

const char* const kNineStepVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform float texelWidthOffset;
uniform float texelHeightOffset;
varying vec2 textureCoordinate;
varying vec2 blurCoordinates[9];
void main() {
  gl_Position = position;
  textureCoordinate = inputTextureCoordinate.xy;
  vec2 singleStepOffset = vec2(texelWidthOffset, texelHeightOffset);
  for (int i = 0; i < 9; i++) {
    blurCoordinates[i] = inputTextureCoordinate.xy + singleStepOffset * float(i - 4);
  }
}
)";

std::string nineTapKernelSum(const std::function<std::string(int)>& fetch) {
  // The weights sum to 1.0, so a flat region keeps its value.
  static const char* const weights[9] = {"0.05", "0.09", "0.12", "0.15", "0.18", "0.15", "0.12", "0.09", "0.05"};
  std::string sum;
  // Only the first term has no leading " + ".
  for (int i = 0; i < 9; ++i) sum += std::string(i ? " + " : "") + fetch(i) + " * " + weights[i];
  return sum;
}

}  // namespace pix
