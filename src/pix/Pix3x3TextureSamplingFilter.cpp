/*
 * Builds 3x3 neighbourhood filters. The shared vertex shader computes the centre coordinate and
 * its eight neighbours one texel step away and passes them as varyings, so fragment shaders read
 * them without computing offsets. The texel uniforms are looked up once the base class has made
 * the program.
 */
#include "pix/Pix3x3TextureSamplingFilter.h"

namespace pix {

// Top neighbours subtract the height step and bottom ones add it. The diagonals reuse the (w, h)
// and (w, -h) steps; for example, top-right is xy + (w, -h) and bottom-left is xy - (w, -h).
const char* const kPixNearbyTexelSamplingVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; uniform float texelWidth; uniform float "
    "texelHeight; varying vec2 textureCoordinate; varying vec2 leftTextureCoordinate; varying vec2 "
    "rightTextureCoordinate; varying vec2 topTextureCoordinate; varying vec2 topLeftTextureCoordinate; varying vec2 "
    "topRightTextureCoordinate; varying vec2 bottomTextureCoordinate; varying vec2 bottomLeftTextureCoordinate; "
    "varying vec2 bottomRightTextureCoordinate; void main() { gl_Position = position; vec2 widthStep = "
    "vec2(texelWidth, 0.0); vec2 heightStep = vec2(0.0, texelHeight); vec2 widthHeightStep = vec2(texelWidth, "
    "texelHeight); vec2 widthNegativeHeightStep = vec2(texelWidth, -texelHeight); textureCoordinate = "
    "inputTextureCoordinate.xy; leftTextureCoordinate = inputTextureCoordinate.xy - widthStep; "
    "rightTextureCoordinate = inputTextureCoordinate.xy + widthStep; topTextureCoordinate = "
    "inputTextureCoordinate.xy - heightStep; topLeftTextureCoordinate = inputTextureCoordinate.xy - "
    "widthHeightStep; topRightTextureCoordinate = inputTextureCoordinate.xy + widthNegativeHeightStep; "
    "bottomTextureCoordinate = inputTextureCoordinate.xy + heightStep; bottomLeftTextureCoordinate = "
    "inputTextureCoordinate.xy - widthNegativeHeightStep; bottomRightTextureCoordinate = "
    "inputTextureCoordinate.xy + widthHeightStep; }";

Pix3x3TextureSamplingFilter::Pix3x3TextureSamplingFilter(const std::string& vertexShader,
                                                         const std::string& fragmentShader)
    : PixFilter(vertexShader, fragmentShader) {
  // The texel uniforms are looked up on the program the base-class constructor has just built.
  texel_.lookUp(*this);
}

Pix3x3TextureSamplingFilter::Pix3x3TextureSamplingFilter(const std::string& fragmentShader)
    : Pix3x3TextureSamplingFilter(kPixNearbyTexelSamplingVertexShaderString, fragmentShader) {
  // The flag is set only for the built-in vertex shader; a filter given its own vertex shader
  // keeps whatever the base class set.
  samplesInputAtTexelCentres_ = true;
}

}  // namespace pix
