/*
 * Holds GLSL text that the blend filters paste into their shaders, and the function that wraps a
 * blend body in a shared prelude. blendShader puts the declarations after the samplers and before
 * main, and the body after the two fetches, so the body can use the declared helpers and uniforms.
 */
#include "pix/filters/PixBlendShader.h"

namespace pix {

// For example, setSat((0.2, 0.5, 0.8), 0.3) gives (0, 0.15, 0.3); a grey input has no spread and
// gives black.
const char* const kPixNonSeparableBlendFunctions = R"(
float lum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }

vec3 clipColor(vec3 c) {
  float l = lum(c);
  float n = min(min(c.r, c.g), c.b);
  float x = max(max(c.r, c.g), c.b);
  if (n < 0.0 && l - n > 0.0) c = l + ((c - l) * l) / (l - n);
  if (x > 1.0 && x - l > 0.0) c = l + ((c - l) * (1.0 - l)) / (x - l);
  return c;
}

vec3 setLum(vec3 c, float l) { return clipColor(c + (l - lum(c))); }

float sat(vec3 c) { return max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b); }

vec3 setSat(vec3 c, float s) {
  float n = min(min(c.r, c.g), c.b);
  float x = max(max(c.r, c.g), c.b);
  if (x > n) return (c - n) * s / (x - n);
  return vec3(0.0);
}
)";

// With both alphas 1, the multiply half on b 0.25 and o 0.5 gives 0.25, and the screen half on b
// 0.75 and o 0.5 gives 1 - 2 * 0.25 * 0.5 = 0.75.
const char* const kPixOverlayChannelFunction = R"(
float overlayChannel(float b, float ba, float o, float oa, bool multiply) {
  float rest = o * (1.0 - ba) + b * (1.0 - oa);
  if (multiply) return 2.0 * o * b + rest;
  return oa * ba - 2.0 * (ba - b) * (oa - o) + rest;
}
)";

// The three luma coefficients add up to 1, so every grey has Cr and Cb of 0 and any two greys are
// 0 apart, whatever their brightness.
const char* const kPixChromaDistanceFunction = R"(
float chromaDistance(vec3 colour, vec3 key) {
  float keyY = 0.2989 * key.r + 0.5866 * key.g + 0.1145 * key.b;
  float keyCr = 0.7132 * (key.r - keyY);
  float keyCb = 0.5647 * (key.b - keyY);
  float y = 0.2989 * colour.r + 0.5866 * colour.g + 0.1145 * colour.b;
  float cr = 0.7132 * (colour.r - y);
  float cb = 0.5647 * (colour.b - y);
  return distance(vec2(cr, cb), vec2(keyCr, keyCb));
}
)";

// The body is pasted straight before the closing brace, so it must end its own last line.
std::string blendShader(const std::string& body, const std::string& declarations) {
  return "precision highp float;\n"
         "varying vec2 textureCoordinate;\n"
         "varying vec2 textureCoordinate2;\n"
         "uniform sampler2D inputImageTexture;\n"
         "uniform sampler2D inputImageTexture2;\n" +
         declarations +
         "\nvoid main() {\n"
         "  vec4 base = texture2D(inputImageTexture, textureCoordinate);\n"
         "  vec4 overlay = texture2D(inputImageTexture2, textureCoordinate2);\n" +
         body + "}\n";
}

}  // namespace pix
