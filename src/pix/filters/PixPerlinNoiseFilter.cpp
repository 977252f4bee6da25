/*
 * Fills the output with gradient noise between two colours. The shader scales the texture
 * coordinate, finds the four surrounding lattice points and hashes each through the permutation
 * polynomial into a normalised gradient. It then blends the four dot products with the fade 6t^5 -
 * 15t^4 + 10t^3. The noise, multiplied by 2.3, is mapped by (n + 1) / 2 onto the line from
 * colorStart to colorFinish. Each setter stores its value and uploads it to its uniform.
 */
#include "pix/filters/PixPerlinNoiseFilter.h"

#include "pix/filters/PixUniformLookup.h"

namespace pix {

namespace {
// Gradients come from a permutation polynomial of the lattice point, so the
// shader needs no table texture.
const char* const kPerlinNoiseFilterFragmentShader = R"(precision highp float;
varying vec2 textureCoordinate;
uniform float scale;
uniform vec4 colorStart;
uniform vec4 colorFinish;

vec4 mod289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 permute(vec4 x) { return mod289(((x * 34.0) + 1.0) * x); }
vec4 normaliseGradients(vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }
vec2 fade(vec2 t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

float gradientNoise(vec2 p) {
  vec4 cell = floor(p.xyxy) + vec4(0.0, 0.0, 1.0, 1.0);
  vec4 offset = fract(p.xyxy) - vec4(0.0, 0.0, 1.0, 1.0);
  cell = mod289(cell);
  vec4 ix = cell.xzxz;
  vec4 iy = cell.yyww;
  vec4 fx = offset.xzxz;
  vec4 fy = offset.yyww;
  vec4 i = permute(permute(ix) + iy);
  vec4 gx = fract(i * (1.0 / 41.0)) * 2.0 - 1.0;
  vec4 gy = abs(gx) - 0.5;
  gx = gx - floor(gx + 0.5);
  vec2 g00 = vec2(gx.x, gy.x);
  vec2 g10 = vec2(gx.y, gy.y);
  vec2 g01 = vec2(gx.z, gy.z);
  vec2 g11 = vec2(gx.w, gy.w);
  vec4 norm = normaliseGradients(vec4(dot(g00, g00), dot(g01, g01), dot(g10, g10), dot(g11, g11)));
  g00 *= norm.x;
  g01 *= norm.y;
  g10 *= norm.z;
  g11 *= norm.w;
  float n00 = dot(g00, vec2(fx.x, fy.x));
  float n10 = dot(g10, vec2(fx.y, fy.y));
  float n01 = dot(g01, vec2(fx.z, fy.z));
  float n11 = dot(g11, vec2(fx.w, fy.w));
  vec2 f = fade(offset.xy);
  vec2 nx = mix(vec2(n00, n01), vec2(n10, n11), f.x);
  return 2.3 * mix(nx.x, nx.y, f.y);
}

void main() {
  float n = (gradientNoise(textureCoordinate * scale) + 1.0) / 2.0;
  gl_FragColor = colorStart + (colorFinish - colorStart) * n;
}
)";
}  // namespace

PixPerlinNoiseFilter::PixPerlinNoiseFilter() : PixFilter(kPerlinNoiseFilterFragmentShader) {
  scaleUniform_ = uniformLocation(filterProgram_, "scale");
  colorStartUniform_ = uniformLocation(filterProgram_, "colorStart");
  colorFinishUniform_ = uniformLocation(filterProgram_, "colorFinish");
  // A scale of 8 spreads the 0..1 coordinate over 8 lattice cells on each axis.
  setScale(8.0f);
  // Black to white with full alpha: a noise value of -1 gives colorStart, and 1 gives colorFinish.
  setColorStart({0.0f, 0.0f, 0.0f, 1.0f});
  setColorFinish({1.0f, 1.0f, 1.0f, 1.0f});
}

void PixPerlinNoiseFilter::setScale(float value) {
  scale_ = value;
  setFloat(value, scaleUniform_, filterProgram_);
}

void PixPerlinNoiseFilter::setColorStart(const PixVector4& value) {
  colorStart_ = value;
  setVec4(value, colorStartUniform_, filterProgram_);
}

void PixPerlinNoiseFilter::setColorFinish(const PixVector4& value) {
  colorFinish_ = value;
  setVec4(value, colorFinishUniform_, filterProgram_);
}

}  // namespace pix
