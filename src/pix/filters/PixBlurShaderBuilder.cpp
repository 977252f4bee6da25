/*
 * Generates Gaussian blur shaders as text. gaussianWeights gives normalised one-sided weights.
 * texelGaussianKernel turns them into one tap per texel, while mergedGaussianKernel folds adjacent
 * taps into single fetches between texels. The standard builders take a radius and weights. The
 * optimised builders take a kernel, and both must get the same one, since each declares pairs * 2
 * + 1 coordinates.
 */
#include "pix/filters/PixBlurShaderBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"

namespace pix {

namespace {

// "%f": six decimals, as the sources are cached by their exact text.
std::string number(double v) { return plat::format("%f", v); }

}  // namespace

// Weights for distances 0..radius, scaled so that the centre plus twice each side sums to 1. For
// radius 2 and sigma 1 they are 0.4026, 0.2442 and 0.0545.
std::vector<float> PixBlurShaderBuilder::gaussianWeights(unsigned radius, float sigma) {
  std::vector<float> w(radius + 1);
  double sum = 0;
  for (unsigned i = 0; i <= radius; ++i) {
    w[i] = static_cast<float>(std::exp(-(double(i) * i) / (2.0 * double(sigma) * sigma)) /
                              std::sqrt(2.0 * M_PI * double(sigma) * sigma));
    sum += i == 0 ? w[i] : 2.0 * w[i];
  }
  for (auto& v : w) v = static_cast<float>(v / sum);
  return w;
}

PixBlurKernel PixBlurShaderBuilder::mergedGaussianKernel(unsigned radius, float sigma) {
  // Weights up to 2n are read; an odd radius gets one zero weight past its end.
  const unsigned n = radius / 2 + radius % 2;
  auto w = gaussianWeights(radius, sigma);
  w.resize(2 * n + 1, 0.0f);
  PixBlurKernel kernel;
  kernel.centreWeight = w[0];
  for (unsigned j = 0; j < n; ++j) {
    const float a = w[2 * j + 1], b = w[2 * j + 2];
    kernel.weights.push_back(a + b);
    // Taps 2j+1 and 2j+2 become one fetch at their weighted mean position, which linear filtering
    // splits back into the two weights. For radius 2 and sigma 1, that is a weight of 0.2987 at
    // offset 1.18. A pair with zero total weight falls back to the first tap's position.
    kernel.offsets.push_back(a + b > 0 ? ((2 * j + 1) * a + (2 * j + 2) * b) / (a + b) : float(2 * j + 1));
  }
  return kernel;
}

// One tap per whole-texel offset from 1 to radius, with no merging.
PixBlurKernel PixBlurShaderBuilder::texelGaussianKernel(unsigned radius, float sigma) {
  const auto w = gaussianWeights(radius, sigma);
  PixBlurKernel kernel;
  kernel.centreWeight = w[0];
  for (unsigned i = 1; i <= radius; ++i) {
    kernel.offsets.push_back(float(i));
    kernel.weights.push_back(w[i]);
  }
  return kernel;
}

std::string PixBlurShaderBuilder::standardVertexShader(unsigned radius) {
  const unsigned count = 2 * radius + 1;
  std::string s = plat::format(
      "attribute vec4 position;\nattribute vec4 inputTextureCoordinate;\nuniform float texelWidthOffset;\n"
      "uniform float texelHeightOffset;\nvarying vec2 blurCoordinates[%u];\nvoid main() {\n"
      "  gl_Position = position;\n  vec2 singleStepOffset = vec2(texelWidthOffset, texelHeightOffset);\n",
      count);
  for (unsigned k = 0; k < count; ++k) {
    // Steps run from -radius to +radius; radius 2 gives -2, -1, 0, 1, 2.
    const int step = static_cast<int>(k) - static_cast<int>(radius);
    s += plat::format("  blurCoordinates[%u] = inputTextureCoordinate.xy + singleStepOffset * %s;\n", k,
                      number(step).c_str());
  }
  return s + "}\n";
}

std::string PixBlurShaderBuilder::standardFragmentShader(unsigned radius, const std::vector<float>& weights) {
  const unsigned count = 2 * radius + 1;
  std::string s = plat::format(
      "uniform sampler2D inputImageTexture;\nvarying highp vec2 blurCoordinates[%u];\nvoid main() {\n"
      "  highp vec4 sum = vec4(0.0);\n",
      count);
  for (unsigned k = 0; k < count; ++k) {
    // Coordinate k lies |k - radius| texels from the centre, so weights needs radius + 1 entries;
    // at() throws if there are fewer.
    const unsigned distance = k > radius ? k - radius : radius - k;
    s += plat::format("  sum += texture2D(inputImageTexture, blurCoordinates[%u]) * %s;\n", k,
                      number(weights.at(distance)).c_str());
  }
  return s + "  gl_FragColor = sum;\n}\n";
}

std::string PixBlurShaderBuilder::optimizedVertexShader(const PixBlurKernel& kernel) {
  // Pairs beyond kMaxVaryingPairs get no varying; the fragment shader computes their coordinates
  // itself.
  const unsigned pairs = std::min<unsigned>(static_cast<unsigned>(kernel.offsets.size()), kMaxVaryingPairs);
  std::string s = plat::format(
      "attribute vec4 position;\nattribute vec4 inputTextureCoordinate;\nuniform float texelWidthOffset;\n"
      "uniform float texelHeightOffset;\nvarying vec2 blurCoordinates[%u];\nvoid main() {\n"
      "  gl_Position = position;\n  vec2 singleStepOffset = vec2(texelWidthOffset, texelHeightOffset);\n"
      "  blurCoordinates[0] = inputTextureCoordinate.xy;\n",
      pairs * 2 + 1);
  for (unsigned j = 0; j < pairs; ++j) {
    const std::string offset = number(kernel.offsets[j]);
    // Odd indices step forward and even ones back by the same offset, and the fragment shader
    // gives each pair a single weight.
    s += plat::format("  blurCoordinates[%u] = inputTextureCoordinate.xy + singleStepOffset * %s;\n", 2 * j + 1,
                      offset.c_str());
    s += plat::format("  blurCoordinates[%u] = inputTextureCoordinate.xy - singleStepOffset * %s;\n", 2 * j + 2,
                      offset.c_str());
  }
  return s + "}\n";
}

std::string PixBlurShaderBuilder::optimizedFragmentShader(const PixBlurKernel& kernel, PixBlurSampling sampling) {
  const unsigned total = static_cast<unsigned>(kernel.offsets.size());
  const unsigned pairs = std::min(total, kMaxVaryingPairs);
  const bool red = sampling == PixBlurSampling::RedOnly;
  const char* type = red ? "float" : "vec4";
  auto fetch = [&](const std::string& coordinate) {
    return "texture2D(inputImageTexture, " + coordinate + ")" + (red ? ".r" : "");
  };
  std::string s = "uniform sampler2D inputImageTexture;\n";
  // The texel offsets are declared in the fragment shader only when some pairs have no varyings.
  if (total > pairs) s += "uniform highp float texelWidthOffset;\nuniform highp float texelHeightOffset;\n";
  s += plat::format("varying highp vec2 blurCoordinates[%u];\nvoid main() {\n  highp %s sum = %s(0.0);\n",
                    pairs * 2 + 1, type, type);
  s += "  sum += " + fetch("blurCoordinates[0]") + " * " + number(kernel.centreWeight) + ";\n";
  for (unsigned j = 0; j < pairs; ++j) {
    const std::string weight = number(kernel.weights[j]);
    s += "  sum += " + fetch(plat::format("blurCoordinates[%u]", 2 * j + 1)) + " * " + weight + ";\n";
    s += "  sum += " + fetch(plat::format("blurCoordinates[%u]", 2 * j + 2)) + " * " + weight + ";\n";
  }
  if (total > pairs) {
    s += "  highp vec2 singleStepOffset = vec2(texelWidthOffset, texelHeightOffset);\n";
    // The leftover pairs are offset from the centre coordinate here, using the same offset
    // uniforms the vertex shader reads.
    for (unsigned j = pairs; j < total; ++j) {
      const std::string offset = number(kernel.offsets[j]), weight = number(kernel.weights[j]);
      s += "  sum += " + fetch("blurCoordinates[0] + singleStepOffset * " + offset) + " * " + weight + ";\n";
      s += "  sum += " + fetch("blurCoordinates[0] - singleStepOffset * " + offset) + " * " + weight + ";\n";
    }
  }
  // Red-only sampling blurs one channel and writes it out as opaque grey.
  s += red ? "  gl_FragColor = vec4(sum, sum, sum, 1.0);\n}\n" : "  gl_FragColor = sum;\n}\n";
  return s;
}

}  // namespace pix
