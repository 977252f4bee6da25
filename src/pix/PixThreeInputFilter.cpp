/*
 * Gives the three-input filter its default vertex shader, which passes three sets of texture
 * coordinates through. All set-up is left to the two-input base with an input count of 3.
 */
#include "pix/PixThreeInputFilter.h"

namespace pix {

const char* const kPixThreeInputTextureVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; attribute vec4 inputTextureCoordinate2; "
    "attribute vec4 inputTextureCoordinate3; varying vec2 textureCoordinate; varying vec2 textureCoordinate2; "
    "varying vec2 textureCoordinate3; void main() { gl_Position = position; textureCoordinate = "
    "inputTextureCoordinate.xy; textureCoordinate2 = inputTextureCoordinate2.xy; textureCoordinate3 = "
    "inputTextureCoordinate3.xy; }";

PixThreeInputFilter::PixThreeInputFilter(const std::string& fragmentShader)
    : PixThreeInputFilter(kPixThreeInputTextureVertexShaderString, fragmentShader) {}

// Four attribute names and a count of 3 make the base look up inputTextureCoordinate2 and
// inputTextureCoordinate3, and inputImageTexture2 and inputImageTexture3.
PixThreeInputFilter::PixThreeInputFilter(const std::string& vertexShader, const std::string& fragmentShader)
    : PixTwoInputFilter(vertexShader, fragmentShader,
                        {"position", "inputTextureCoordinate", "inputTextureCoordinate2", "inputTextureCoordinate3"},
                        3) {}

}  // namespace pix
