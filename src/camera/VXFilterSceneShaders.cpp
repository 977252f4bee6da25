/*
 * Each accessor builds its shader once on first call, joining a precision line, the shared
 * placement source and its own main, and returns the same string afterwards. layerPosition turns
 * the fragment's frame position into the layer texel and reports whether that texel falls inside
 * the layer. Example with centre (0.5, 0.5), rotation 0, proportion 1 and textureScaleWidth 2: a
 * fragment at x 0.75 gives r.x 0.25 and uv.x 0.25·2+0.5 = 1.0, the layer's right edge. So a scale
 * of 2 makes the layer span half the frame's width.
 */
#include "camera/VXFilterSceneShaders.h"

#include <string>

namespace camera {

namespace {

// Declarations and the placement function shared by the three shaders.
const char* const kPlacement =
    "varying highp vec2 textureCoordinate;\n"
    "varying highp vec2 textureCoordinate2;\n"
    "uniform sampler2D inputImageTexture;\n"
    "uniform sampler2D inputImageTexture2;\n"
    "uniform highp vec2 textureCenter;\n"
    "uniform highp float textureRotate;\n"
    "uniform highp float textureScaleWidth;\n"
    "uniform highp float textureScaleHeight;\n"
    "uniform highp float textureProportion;\n"
    "bool layerPosition(out highp vec2 uv) {\n"
    "  highp vec2 r = textureCoordinate2 - textureCenter;\n"
    "  r.x = r.x / textureProportion;\n"
    "  highp float s = sin(-textureRotate);\n"
    "  highp float c = cos(-textureRotate);\n"
    "  uv.x = (r.x * c - r.y * s) * textureScaleWidth * textureProportion + 0.5;\n"
    "  uv.y = (r.x * s + r.y * c) * textureScaleHeight + 0.5;\n"
    "  return uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0;\n"
    "}\n";

}  // namespace

// Mixes the layer into the base as a premultiplied colour, base × (1 − layer alpha) + layer,
// inside the layer only.
const std::string& vxSceneBlendPlainShader() {
  static const std::string shader = std::string("precision lowp float;\n") + kPlacement + R"(
void main() {
  vec4 base = texture2D(inputImageTexture, textureCoordinate);
  highp vec2 uv;
  if (layerPosition(uv)) {
    vec4 layer = texture2D(inputImageTexture2, uv);
    gl_FragColor = vec4(base.rgb * (1.0 - layer.a) + layer.rgb, base.a);
  } else {
    gl_FragColor = base;
  }
}
)";
  return shader;
}

const std::string& vxSceneBlendMapShader() {
  // The third sampler is declared before the shared placement source. Each output channel looks up
  // the blend map at x the premultiplied layer value and y the base value. A fully transparent
  // layer texel keeps the base.
  static const std::string shader = std::string("precision lowp float;\nuniform sampler2D inputImageTexture3;\n") + kPlacement + R"(
void main() {
  vec4 base = texture2D(inputImageTexture, textureCoordinate);
  highp vec2 uv;
  gl_FragColor = base;
  if (layerPosition(uv)) {
    vec4 layer = texture2D(inputImageTexture2, uv);
    if (layer.a > 0.0) {
      layer.rgb = layer.rgb * layer.a;
      gl_FragColor.r = texture2D(inputImageTexture3, vec2(layer.r, base.r)).r;
      gl_FragColor.g = texture2D(inputImageTexture3, vec2(layer.g, base.g)).g;
      gl_FragColor.b = texture2D(inputImageTexture3, vec2(layer.b, base.b)).b;
    }
  }
}
)";
  return shader;
}

// Uses highp throughout because clipcolor divides by differences of luminance values. setlum
// shifts the layer colour to the base's luminance, and clipcolor pulls any channel below 0 or
// above 1 back toward that luminance without changing it.
const std::string& vxSceneColorShader() {
  static const std::string shader = std::string("precision highp float;\n") + kPlacement + R"(
float lum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
vec3 clipcolor(vec3 c) {
  float l = lum(c);
  float n = min(min(c.r, c.g), c.b);
  float x = max(max(c.r, c.g), c.b);
  if (n < 0.0) c = l + ((c - l) * l) / (l - n);
  if (x > 1.0) c = l + ((c - l) * (1.0 - l)) / (x - l);
  return c;
}
vec3 setlum(vec3 c, float l) { return clipcolor(c + (l - lum(c))); }
void main() {
  vec4 base = texture2D(inputImageTexture, textureCoordinate);
  vec2 uv;
  if (layerPosition(uv)) {
    vec4 layer = texture2D(inputImageTexture2, uv);
    gl_FragColor = vec4(base.rgb * (1.0 - layer.a) + setlum(layer.rgb, lum(base.rgb)) * layer.a, base.a);
  } else {
    gl_FragColor = base;
  }
}
)";
  return shader;
}

}  // namespace camera
