/*
 * Generates GLSL text for separable dilation and erosion. The vertex shader computes the centre
 * and n offset coordinates on each side along one direction. The fragment shader folds all 2n + 1
 * samples through combine, giving a maximum or a minimum. Red mode works on the red channel and
 * writes grey with alpha 1, while RGBA folds all four components. The square variant folds the
 * nine samples of a 3 x 3 neighbourhood in one pass.
 */
#include "pix/filters/PixMorphologyShaders.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pix {

namespace {

// One entry per step, so steps must stay within 1..4; morphologyStepsForRadius keeps radii in that
// range.
const char* const kStepNames[4] = {"oneStep", "twoSteps", "threeSteps", "fourSteps"};

std::vector<std::string> coordinateNames(unsigned steps) {
  // The centre always comes first, then a negative and a positive name for each step: 2 steps give
  // 5 names. The fragment shader seeds its result from names[0].
  std::vector<std::string> names{"centerTextureCoordinate"};
  for (unsigned k = 0; k < steps; ++k) {
    names.push_back(std::string(kStepNames[k]) + "NegativeTextureCoordinate");
    names.push_back(std::string(kStepNames[k]) + "PositiveTextureCoordinate");
  }
  return names;
}

// The maximum (dilation) or minimum of two samples written as arithmetic:
// llvmpipe runs the compare-and-select of max() and min() at about half the
// speed, and for colour levels the two agree to the byte.
std::string combineFunction(PixMorphologyOperation operation, const std::string& type) {
  // Example: a = 0.3, b = 0.7, |a - b| = 0.4; "+" gives 0.5 * 1.4 = 0.7 (the maximum), "-" gives
  // 0.5 * 0.6 = 0.3 (the minimum).
  const char* sign = operation == PixMorphologyOperation::Dilation ? "+" : "-";
  return type + " combine(" + type + " a, " + type + " b) { return 0.5 * (a + b " + sign + " abs(a - b)); }\n";
}

}  // namespace

// std::clamp keeps radius 0 at one step and caps large radii at four.
unsigned morphologyStepsForRadius(unsigned radius) { return std::clamp(radius, 1u, 4u); }

std::string morphologyVertexShader(unsigned steps) {
  std::string source =
      "attribute vec4 position;\nattribute vec2 inputTextureCoordinate;\nuniform float texelWidthOffset;\n"
      "uniform float texelHeightOffset;\n";
  // Declared from the same name list as the fragment shader, so the varyings match when the two
  // are linked.
  for (const auto& name : coordinateNames(steps)) source += "varying vec2 " + name + ";\n";
  source +=
      "void main() {\n  gl_Position = position;\n  vec2 offset = vec2(texelWidthOffset, texelHeightOffset);\n"
      "  centerTextureCoordinate = inputTextureCoordinate;\n";
  for (unsigned k = 0; k < steps; ++k) {
    // k = 2 gives "3.0"; the factor is written as a float literal because GLSL ES does not convert
    // int to float implicitly.
    const std::string n = std::string(kStepNames[k]), factor = std::to_string(k + 1) + ".0";
    source += "  " + n + "NegativeTextureCoordinate = inputTextureCoordinate - offset * " + factor + ";\n";
    source += "  " + n + "PositiveTextureCoordinate = inputTextureCoordinate + offset * " + factor + ";\n";
  }
  return source + "}\n";
}

std::string morphologyFragmentShader(unsigned steps, PixMorphologyOperation operation, PixMorphologyChannels channels) {
  const bool red = channels == PixMorphologyChannels::Red;
  const std::string type = red ? "float" : "vec4", swizzle = red ? ".r" : "";
  std::string source = "precision highp float;\nuniform sampler2D inputImageTexture;\n";
  const auto names = coordinateNames(steps);
  for (const auto& name : names) source += "varying vec2 " + name + ";\n";
  // The first sample seeds the result; the ".r" swizzle narrows each sample to red in red mode.
  source += combineFunction(operation, type) + "void main() {\n  " + type + " result = texture2D(inputImageTexture, " + names[0] + ")" + swizzle + ";\n";
  for (size_t i = 1; i < names.size(); ++i)
    source += "  result = combine(result, texture2D(inputImageTexture, " + names[i] + ")" + swizzle + ");\n";
  // In RGBA mode alpha is folded like the colours, so it too becomes the maximum or minimum.
  source += red ? "  gl_FragColor = vec4(vec3(result), 1.0);\n" : "  gl_FragColor = result;\n";
  return source + "}\n";
}

std::string morphologySquareFragmentShader(PixMorphologyOperation operation, PixMorphologyChannels channels) {
  const bool red = channels == PixMorphologyChannels::Red;
  const std::string type = red ? "float" : "vec4", swizzle = red ? ".r" : "";
  // These names must match the varyings of the nearby-texel vertex shader; their order does not
  // change the result, since a maximum or minimum does not depend on order.
  const char* const names[9] = {"textureCoordinate",          "leftTextureCoordinate",      "rightTextureCoordinate",
                                "topTextureCoordinate",       "bottomTextureCoordinate",    "topLeftTextureCoordinate",
                                "topRightTextureCoordinate",  "bottomLeftTextureCoordinate", "bottomRightTextureCoordinate"};
  std::string source = "precision highp float;\nuniform sampler2D inputImageTexture;\n";
  for (const char* name : names) source += std::string("varying vec2 ") + name + ";\n";
  source += combineFunction(operation, type) + "void main() {\n  " + type + " result = texture2D(inputImageTexture, " + names[0] + ")" + swizzle + ";\n";
  for (size_t i = 1; i < 9; ++i)
    source += std::string("  result = combine(result, texture2D(inputImageTexture, ") + names[i] + ")" + swizzle + ");\n";
  source += red ? "  gl_FragColor = vec4(vec3(result), 1.0);\n" : "  gl_FragColor = result;\n";
  return source + "}\n";
}

}  // namespace pix
