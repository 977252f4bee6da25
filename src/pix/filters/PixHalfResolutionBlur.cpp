/*
 * Approximates a wide separable blur at half resolution. render reduces the source into a
 * half-size texture with a one-texel margin on each side, blurs it vertically and then
 * horizontally between two half-size framebuffers, and enlarges the result into the target
 * framebuffer. fittedWeights picks the half-size kernel by least squares, so that the whole
 * reduce, blur and enlarge chain matches a given full-size kernel at both output phases, and
 * blurFragmentShader bakes those weights into GLSL. makeStorage keeps its textures while the half
 * size is unchanged. fits accepts only even sides of at least 2.
 */
#include "pix/filters/PixHalfResolutionBlur.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixFilter.h"
#include "platform/core/Format.h"
#include "platform/gl/QuadDraw.h"
#include "platform/gl/ScopedNearestSampling.h"

namespace pix {

namespace {

// Full-size pixels p (centre p + 0.5) and half-size texels i of the texture
// with its margin: texel i covers pixels 2i - 2 and 2i - 1. The reduction
// reads pixels 2i - 3 .. 2i with these weights.
constexpr double kReduceTaps[4] = {1.0 / 8, 3.0 / 8, 3.0 / 8, 1.0 / 8};

// The weight of every full-size pixel (offset from output pixel `phase`,
// 0 or 1, shifted by `origin`) in the output of the chain whose half-size
// kernel is 1 at +-j.
std::vector<double> chainResponse(int j, int phase, int origin, size_t length) {
  // Adds both enlarge weights of the phase, each applied at texel +j and, for j > 0, also at texel
  // -j, and spreads each over the four full-size pixels that texel reduces from. For j = 0 there
  // is only one side, so the centre tap is not counted twice. origin keeps every index
  // non-negative.
  std::vector<double> response(length, 0.0);
  // Pixel 0 (phase 0) lies between texels 0 and 1 (weights 1/4, 3/4),
  // pixel 1 between texels 1 and 2 (3/4, 1/4).
  const std::pair<int, double> enlarge[2][2] = {{{0, 0.25}, {1, 0.75}}, {{1, 0.75}, {2, 0.25}}};
  for (const auto& [texel, a] : enlarge[phase])
    for (int side = 0; side < (j == 0 ? 1 : 2); ++side) {
      const int i = texel + (side == 0 ? j : -j);
      for (int t = 0; t < 4; ++t) {
        const int pixel = 2 * i - 3 + t;
        // Example, j = 0, phase 0: texel 1 (weight 3/4) puts 3/32, 9/32, 9/32 and 3/32 on pixels
        // -1 to 2.
        response[static_cast<size_t>(pixel - phase + origin)] += a * kReduceTaps[t];
      }
    }
  return response;
}

// Solves A x = b (n x n, row-major) by elimination with partial pivoting.
std::vector<double> solve(std::vector<double> a, std::vector<double> b) {
  const size_t n = b.size();
  for (size_t c = 0; c < n; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r * n + c]) > std::fabs(a[pivot * n + c])) pivot = r;
    for (size_t k = 0; k < n; ++k) std::swap(a[c * n + k], a[pivot * n + k]);
    std::swap(b[c], b[pivot]);
    for (size_t r = 0; r < n; ++r) {
      if (r == c || a[c * n + c] == 0) continue;
      const double f = a[r * n + c] / a[c * n + c];
      for (size_t k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = a[i * n + i] != 0 ? b[i] / a[i * n + i] : 0.0;
  return x;
}

// Nine decimals keep the weights baked into GLSL close to the fitted values.
std::string number(double v) { return plat::format("%.9f", v); }

}  // namespace

std::vector<float> PixHalfResolutionBlur::fittedWeights(const std::vector<float>& fullWeights) {
  const int radius = static_cast<int>(fullWeights.size()) - 1;
  // Half-size taps reach twice as far. With 9 full weights this gives radius 8, halfRadius 5, 6
  // unknowns, origin 16 and 33 offsets.
  const int halfRadius = radius / 2 + 1;
  const size_t unknowns = static_cast<size_t>(halfRadius) + 1;
  // Offsets -origin .. +origin cover both the chain and the full kernel.
  const int origin = 2 * halfRadius + 6;
  const size_t length = static_cast<size_t>(2 * origin + 1);
  std::vector<double> target(length, 0.0);
  for (int k = -radius; k <= radius; ++k)
    target[static_cast<size_t>(k + origin)] = fullWeights[static_cast<size_t>(std::abs(k))];
  // Rows: the step response of both phases at every offset, then the
  // weights' sum held at 1 by a heavy row.
  std::vector<std::vector<double>> rows;
  std::vector<double> values;
  for (int phase = 0; phase < 2; ++phase) {
    std::vector<std::vector<double>> responses;
    for (int j = 0; j <= halfRadius; ++j) responses.push_back(chainResponse(j, phase, origin, length));
    std::vector<double> step(unknowns, 0.0);
    double targetStep = 0;
    // Each row is a running sum over offsets, so the fit matches the chain's step response to the
    // target's instead of matching single taps.
    for (size_t k = 0; k < length; ++k) {
      for (size_t j = 0; j < unknowns; ++j) step[j] += responses[j][k];
      targetStep += target[k];
      rows.push_back(step);
      values.push_back(targetStep);
    }
  }
  constexpr double kSumWeight = 1000.0;
  // Every weight past the centre is used at both +j and -j, so this row reads 1000 * (w0 + 2 * (w1
  // + ...)) = 1000. Reduce and enlarge each sum to 1, so the blur keeps brightness.
  std::vector<double> sumRow(unknowns, 2 * kSumWeight);
  sumRow[0] = kSumWeight;
  rows.push_back(sumRow);
  values.push_back(kSumWeight);
  // Least squares through the normal equations: normal = Aᵀ A and right = Aᵀ b.
  std::vector<double> normal(unknowns * unknowns, 0.0), right(unknowns, 0.0);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t i = 0; i < unknowns; ++i) {
      right[i] += rows[r][i] * values[r];
      for (size_t j = 0; j < unknowns; ++j) normal[i * unknowns + j] += rows[r][i] * rows[r][j];
    }
  const auto x = solve(std::move(normal), std::move(right));
  return std::vector<float>(x.begin(), x.end());
}

// Each bilinear read sits 0.75 pixel from the texel centre, so along one axis it weighs two pixels
// by 1/4 and 3/4. The pair of reads then gives 1/8, 3/8, 3/8, 1/8 over pixels 2i - 3 to 2i, and
// the four diagonal reads give that product in both axes.
std::string PixHalfResolutionBlur::reduceFragmentShader() {
  return "precision highp float;\nvarying vec2 textureCoordinate;\nuniform sampler2D inputImageTexture;\n"
         "uniform vec2 reduceOffset;\nvoid main() {\n"
         "  vec2 across = vec2(reduceOffset.x, -reduceOffset.y);\n"
         "  gl_FragColor = 0.25 * (texture2D(inputImageTexture, textureCoordinate - reduceOffset) +\n"
         "                         texture2D(inputImageTexture, textureCoordinate + across) +\n"
         "                         texture2D(inputImageTexture, textureCoordinate - across) +\n"
         "                         texture2D(inputImageTexture, textureCoordinate + reduceOffset));\n}\n";
}

std::string PixHalfResolutionBlur::blurFragmentShader(const std::vector<float>& halfWeights) {
  // The kernel is symmetric: weight 0 sits at the centre, and weight i at both -i and +i
  // texelSteps. at(0) throws std::out_of_range on an empty vector.
  std::string s =
      "precision highp float;\nvarying vec2 textureCoordinate;\nuniform sampler2D inputImageTexture;\n"
      "uniform vec2 texelStep;\nvoid main() {\n"
      "  vec4 sum = texture2D(inputImageTexture, textureCoordinate) * " +
      number(halfWeights.at(0)) + ";\n";
  for (size_t i = 1; i < halfWeights.size(); ++i)
    s += plat::format(
        "  sum += (texture2D(inputImageTexture, textureCoordinate - texelStep * %zu.0) +\n"
        "          texture2D(inputImageTexture, textureCoordinate + texelStep * %zu.0)) * %s;\n",
        i, i, number(halfWeights[i]).c_str());
  return s + "  gl_FragColor = sum;\n}\n";
}

bool PixHalfResolutionBlur::fits(PixSize size) {
  // Whole even sides make w / 2 in render a whole number of texels.
  auto even = [](float side) { return side >= 2 && std::fmod(side, 2.0f) == 0; };
  return even(size.width) && even(size.height);
}

PixHalfResolutionBlur::PixHalfResolutionBlur(Programs programs) : programs_(std::move(programs)) {}

void PixHalfResolutionBlur::makeStorage(PixSize halfSize) {
  // The textures are kept as long as the half size stays the same.
  if (halfSize_ == halfSize && framebuffers_[0]) return;
  halfSize_ = halfSize;
  for (int k = 0; k < 2; ++k) {
    framebuffers_[k] = plat::GlFramebuffer::make();
    textures_[k] = plat::GlTexture::make();
    glBindTexture(GL_TEXTURE_2D, textures_[k].get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[k].get());
    PixFilter::attachTextureStorage(textures_[k].get(), halfSize, PixTextureOptions{});
  }
}

void PixHalfResolutionBlur::draw(const std::shared_ptr<GLProgram>& program, GLuint source, bool nearest,
                                 const GLfloat* coordinates) {
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, source);
  plat::ScopedNearestSampling sampling(source, nearest);
  glUniform1i(program->uniformIndex("inputImageTexture"), 2);
  plat::drawQuad(static_cast<GLint>(program->attributeIndex("position")), PixFilter::kImageVertices,
                 static_cast<GLint>(program->attributeIndex("inputTextureCoordinate")), coordinates);
}

void PixHalfResolutionBlur::render(GLuint source, PixSize size, GLuint targetFramebuffer) {
  const float w = size.width, h = size.height;
  // There is one margin texel on each side: texel 0 covers pixels -2 and -1. A width of 640 pixels
  // gives 322 texels.
  const PixSize halfSize{w / 2 + 2, h / 2 + 2};
  makeStorage(halfSize);
  // Reduce: half-size texel i is centred on full-size coordinate 2i - 1,
  // so the quad reads from -2 to size + 2 pixels.
  const float u0 = -2 / w, u1 = 1 + 2 / w, v0 = -2 / h, v1 = 1 + 2 / h;
  const GLfloat reduceCoordinates[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[0].get());
  glViewport(0, 0, static_cast<GLsizei>(halfSize.width), static_cast<GLsizei>(halfSize.height));
  PixContext::setActiveShaderProgram(programs_.reduce);
  // This 0.75-pixel diagonal offset produces the reduce weights.
  glUniform2f(programs_.reduce->uniformIndex("reduceOffset"), 0.75f / w, 0.75f / h);
  draw(programs_.reduce, source, false, reduceCoordinates);

  // The two blur passes at half size, on texel centres.
  const GLfloat plain[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  PixContext::setActiveShaderProgram(programs_.blur);
  const GLint step = programs_.blur->uniformIndex("texelStep");
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[1].get());
  // The half-size viewport set for the reduce still holds here. The vertical pass writes
  // textures_[1], and the horizontal pass writes back into textures_[0], which the enlarge reads.
  glUniform2f(step, 0.0f, 1.0f / halfSize.height);
  draw(programs_.blur, textures_[0].get(), true, plain);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[0].get());
  glUniform2f(step, 1.0f / halfSize.width, 0.0f);
  draw(programs_.blur, textures_[1].get(), true, plain);

  // Enlarge: full-size pixel x sits at half-size coordinate (x + 2) / 2.
  const float e0 = 2 / (w + 4), e1 = (w + 2) / (w + 4), f0 = 2 / (h + 4), f1 = (h + 2) / (h + 4);
  const GLfloat enlargeCoordinates[8] = {e0, f0, e1, f0, e0, f1, e1, f1};
  glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
  glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
  PixContext::setActiveShaderProgram(programs_.enlarge);
  draw(programs_.enlarge, textures_[0].get(), false, enlargeCoordinates);
}

}  // namespace pix
