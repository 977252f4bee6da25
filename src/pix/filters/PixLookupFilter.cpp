/*
 * Generates the lookup as GLSL text: one function, used both by this filter's own shader and by
 * other shaders that end with the look. The filter's full shader is assembled once and kept for
 * the life of the program.
 */
#include "pix/filters/PixLookupFilter.h"

namespace pix {

// Blue picks the two tiles. Blue 0.5 gives 31.5, so tile 31 (row 3, column 7) and tile 32 (row 4,
// column 0) are read and mixed half and half by fract. Red and green span 63/512 of a tile
// starting half a texel in, so both ends land on texel centres and never cross into a neighbouring
// tile.
std::string PixLookupFilter::lookFunction(const std::string& name, const std::string& sampler) {
  // All in full precision: llvmpipe runs low precision slower, and the
  // result is the same within a level.
  return "highp vec4 " + name + "(highp vec4 textureColor) {\n" + R"(  highp float blueColor = textureColor.b * 63.0;
  highp vec2 quad1;
  quad1.y = floor(floor(blueColor) / 8.0);
  quad1.x = floor(blueColor) - (quad1.y * 8.0);
  highp vec2 quad2;
  quad2.y = floor(ceil(blueColor) / 8.0);
  quad2.x = ceil(blueColor) - (quad2.y * 8.0);
  highp vec2 texPos1;
  texPos1.x = (quad1.x * 0.125) + 0.5 / 512.0 + ((0.125 - 1.0 / 512.0) * textureColor.r);
  texPos1.y = (quad1.y * 0.125) + 0.5 / 512.0 + ((0.125 - 1.0 / 512.0) * textureColor.g);
  highp vec2 texPos2;
  texPos2.x = (quad2.x * 0.125) + 0.5 / 512.0 + ((0.125 - 1.0 / 512.0) * textureColor.r);
  texPos2.y = (quad2.y * 0.125) + 0.5 / 512.0 + ((0.125 - 1.0 / 512.0) * textureColor.g);
)" + "  highp vec4 newColor1 = texture2D(" + sampler + ", texPos1);\n" +
         "  highp vec4 newColor2 = texture2D(" + sampler + ", texPos2);\n" +
         "  highp vec4 newColor = mix(newColor1, newColor2, fract(blueColor));\n"
         "  return vec4(newColor.rgb, textureColor.w);\n}\n";
}

// Input 1 must carry the lookup image; input 0 is the picture.
PixLookupFilter::PixLookupFilter() : PixTwoInputFilter(fragmentShader()) {}

const char* PixLookupFilter::fragmentShader() {
  // Being static, the string outlives the call, so the returned pointer stays valid; it is built
  // on first use, and the language makes that initialisation thread-safe.
  static const std::string shader =
      "varying highp vec2 textureCoordinate;\nuniform sampler2D inputImageTexture;\nuniform sampler2D inputImageTexture2;\n" +
      lookFunction("lookUp", "inputImageTexture2") +
      "void main() {\n  gl_FragColor = lookUp(texture2D(inputImageTexture, textureCoordinate));\n}\n";
  return shader.c_str();
}

}  // namespace pix
