#pragma once
// Writes the shader sources of the separable blurs: one pass of a symmetric
// kernel along (texelWidthOffset, texelHeightOffset). The Gaussian, box and
// single-component blurs differ only in their offsets, weights and in what
// each fetch reads, so they share this one writer.
#include <string>
#include <vector>

namespace pix {

struct PixBlurKernel {
  float centreWeight = 1.0f;
  // Merged samples on each side: at plus and minus `offset` steps.
  std::vector<float> offsets;
  std::vector<float> weights;
};

enum class PixBlurSampling { Colour, RedOnly };

class PixBlurShaderBuilder {
 public:
  // At most this many merged pairs get their positions from the vertex
  // shader; further pairs are computed in the fragment shader.
  static constexpr unsigned kMaxVaryingPairs = 7;

  // Normalised Gaussian weights w[0..radius] for sigma (the full symmetric
  // kernel sums to 1).
  static std::vector<float> gaussianWeights(unsigned radius, float sigma);
  // The Gaussian's merged kernel: pair j joins texels 2j + 1 and 2j + 2.
  static PixBlurKernel mergedGaussianKernel(unsigned radius, float sigma);
  // The same Gaussian one texel per tap (offsets 1..radius), for passes
  // that read texel centres with nearest filtering.
  static PixBlurKernel texelGaussianKernel(unsigned radius, float sigma);

  static std::string standardVertexShader(unsigned radius);
  static std::string standardFragmentShader(unsigned radius, const std::vector<float>& weights);
  static std::string optimizedVertexShader(const PixBlurKernel& kernel);
  static std::string optimizedFragmentShader(const PixBlurKernel& kernel, PixBlurSampling sampling);
};

}  // namespace pix
