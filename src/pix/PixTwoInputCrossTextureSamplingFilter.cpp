/*
 * A two-input filter whose vertex shader computes, for both inputs, the centre coordinate and the
 * left, right, top and bottom neighbours. The steps come from texelWidth and texelHeight uniforms
 * that PixTexelSize manages.
 */
#include "pix/PixTwoInputCrossTextureSamplingFilter.h"

namespace pix {

namespace {
// Each neighbour is the centre plus or minus one step. Left and top subtract, right and bottom
// add. widthStep moves along x only and heightStep along y only.
const char* const kCrossSamplingVertexShader =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; attribute vec4 inputTextureCoordinate2; "
    "uniform float texelWidth; uniform float texelHeight; varying vec2 textureCoordinate; varying vec2 "
    "leftTextureCoordinate; varying vec2 rightTextureCoordinate; varying vec2 topTextureCoordinate; varying vec2 "
    "bottomTextureCoordinate; varying vec2 textureCoordinate2; varying vec2 leftTextureCoordinate2; varying vec2 "
    "rightTextureCoordinate2; varying vec2 topTextureCoordinate2; varying vec2 bottomTextureCoordinate2; void main() "
    "{ gl_Position = position; vec2 widthStep = vec2(texelWidth, 0.0); vec2 heightStep = vec2(0.0, texelHeight); "
    "textureCoordinate = inputTextureCoordinate.xy; leftTextureCoordinate = inputTextureCoordinate.xy - widthStep; "
    "rightTextureCoordinate = inputTextureCoordinate.xy + widthStep; topTextureCoordinate = "
    "inputTextureCoordinate.xy - heightStep; bottomTextureCoordinate = inputTextureCoordinate.xy + heightStep; "
    "textureCoordinate2 = inputTextureCoordinate2.xy; leftTextureCoordinate2 = inputTextureCoordinate2.xy - "
    "widthStep; rightTextureCoordinate2 = inputTextureCoordinate2.xy + widthStep; topTextureCoordinate2 = "
    "inputTextureCoordinate2.xy - heightStep; bottomTextureCoordinate2 = inputTextureCoordinate2.xy + heightStep; }";
}  // namespace

PixTwoInputCrossTextureSamplingFilter::PixTwoInputCrossTextureSamplingFilter(const std::string& fragmentShader)
    : PixTwoInputFilter(kCrossSamplingVertexShader, fragmentShader) {
  // Runs after the base constructor has built the program, so the two uniforms can be found in it.
  // Until then they stay at -1.
  texel_.lookUp(*this);
}

}  // namespace pix
