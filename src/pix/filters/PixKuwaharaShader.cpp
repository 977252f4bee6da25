/*
 * Builds Kuwahara fragment shader sources as strings: a shared prelude declares four mean (m) and
 * four square-sum (s) accumulators, GLSL loops or a fully unrolled 7 x 7 sample list fill them,
 * and kuwaharaSelection turns them into variances and picks a window. Output starts as opaque
 * black.
 */
#include "pix/filters/PixKuwaharaShader.h"

#include <array>

#include "platform/core/Format.h"

namespace pix {

namespace {

// Window q covers x offsets of sign kKuwaharaQuadrantSigns[q][0] and y offsets of
// sign kKuwaharaQuadrantSigns[q][1] (zero belongs to both signs).
constexpr std::array<std::array<int, 2>, 4> kKuwaharaQuadrantSigns{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};

std::string kuwaharaPrelude(const std::string& declarations) {
  return "precision highp float;\nvarying highp vec2 textureCoordinate;\nuniform sampler2D inputImageTexture;\n" +
         declarations + "const vec2 src_size = vec2(1.0 / 768.0, 1.0 / 1024.0);\nvoid main() {\n" +
         "  vec3 m0 = vec3(0.0), m1 = vec3(0.0), m2 = vec3(0.0), m3 = vec3(0.0);\n"
         "  vec3 s0 = vec3(0.0), s1 = vec3(0.0), s2 = vec3(0.0), s3 = vec3(0.0);\n  vec3 c;\n";
}

// Mean and variance of each window, then the choice, in `order`; `n` is
// the GLSL expression of the number of samples per window.
std::string kuwaharaSelection(const std::array<int, 4>& order, const std::string& n) {
  // minSigma2 starts at 100, above any variance sum of colours in 0..1 (at most 0.75), so some
  // window is always picked; strict < keeps the earlier window on ties, which is why the order
  // matters.
  std::string s = "  float n = " + n + ";\n  float minSigma2 = 1e+2;\n  float sigma2;\n";
  // Each mean is divided before use, so s/n - m*m is the per-channel variance.
  for (int q : order)
    s += plat::format(
        "  m%d /= n;\n  s%d = abs(s%d / n - m%d * m%d);\n  sigma2 = s%d.r + s%d.g + s%d.b;\n"
        "  if (sigma2 < minSigma2) {\n    minSigma2 = sigma2;\n    gl_FragColor = vec4(m%d, 1.0);\n  }\n",
        q, q, q, q, q, q, q, q, q);
  return s + "}\n";
}

std::string kuwaharaAccumulate(int q) {
  return plat::format("  m%d += c;\n  s%d += c * c;\n", q, q);
}

}  // namespace

std::string kuwaharaShader() {
  std::string s = kuwaharaPrelude("uniform int radius;\n") + "  gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);\n";
  for (int q = 0; q < 4; ++q) {
    const auto& sign = kKuwaharaQuadrantSigns[static_cast<size_t>(q)];
    // With radius 2 and sign -1 the loop runs j = -2..0, so with the column loop each window has
    // (radius + 1)^2 = 9 samples.
    const char* yRange = sign[1] < 0 ? "int j = -radius; j <= 0; ++j" : "int j = 0; j <= radius; ++j";
    const char* xRange = sign[0] < 0 ? "int i = -radius; i <= 0; ++i" : "int i = 0; i <= radius; ++i";
    s += plat::format("  for (%s) {\n    for (%s) {\n", yRange, xRange) +
         "      c = texture2D(inputImageTexture, textureCoordinate + vec2(float(i), float(j)) * src_size).rgb;\n" +
         plat::format("      m%d += c;\n      s%d += c * c;\n    }\n  }\n", q, q);
  }
  return s + kuwaharaSelection({0, 1, 2, 3}, "float((radius + 1) * (radius + 1))");
}

std::string kuwaharaRadius3Shader() {
  std::string s = kuwaharaPrelude("") + "  gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);\n";
  for (int j = -3; j <= 3; ++j)
    for (int i = -3; i <= 3; ++i) {
      s += plat::format("  c = texture2D(inputImageTexture, textureCoordinate + vec2(%d.0, %d.0) * src_size).rgb;\n",
                        i, j);
      for (int q = 0; q < 4; ++q) {
        const auto& sign = kKuwaharaQuadrantSigns[static_cast<size_t>(q)];
        // A sample joins window q when each offset has that window's sign or is zero: (0, 0) joins
        // all four, (-2, 1) only window 3. Each window gets 4 x 4 = 16 samples, matching the
        // divisor.
        if (i * sign[0] >= 0 && j * sign[1] >= 0) s += kuwaharaAccumulate(q);
      }
    }
  return s + kuwaharaSelection({0, 3, 2, 1}, "16.0");
}

}  // namespace pix
