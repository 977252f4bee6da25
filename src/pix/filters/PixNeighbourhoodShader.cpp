/*
 * Assembles 3x3 neighbourhood fragment shader text: a prelude of nine varyings and nine float
 * reads, the caller's declarations before main, then the caller's body.
 */
#include "pix/filters/PixNeighbourhoodShader.h"


namespace pix {

const char* const kPixSobelGradient =
    "  float h = -tl - 2.0 * t - tr + bl + 2.0 * b + br;\n"
    "  float v = -bl - 2.0 * l - tl + br + 2.0 * r + tr;\n";

std::string neighbourhoodShader(const std::string& body, const std::string& declarations,
                                const std::string& sample) {
  static const char* const kNames[9][2] = {
      {"c", "textureCoordinate"},          {"l", "leftTextureCoordinate"},
      {"r", "rightTextureCoordinate"},     {"t", "topTextureCoordinate"},
      {"b", "bottomTextureCoordinate"},    {"tl", "topLeftTextureCoordinate"},
      {"tr", "topRightTextureCoordinate"}, {"bl", "bottomLeftTextureCoordinate"},
      {"br", "bottomRightTextureCoordinate"}};
  std::string source = "precision highp float;\nuniform sampler2D inputImageTexture;\n";
  for (const auto& name : kNames) source += std::string("varying vec2 ") + name[1] + ";\n";
  source += declarations + "\nvoid main() {\n";
  // Only the first "%s" is replaced; a sample without one is copied unchanged into all nine reads.
  const size_t slot = sample.find("%s");
  for (const auto& name : kNames) {
    std::string fetch = sample;
    if (slot != std::string::npos) fetch.replace(slot, 2, name[1]);
    // With the default sample, "l" becomes: float l = texture2D(inputImageTexture,
    // leftTextureCoordinate).r;
    source += std::string("  float ") + name[0] + " = " + fetch + ";\n";
  }
  return source + body + "}\n";
}

}  // namespace pix
