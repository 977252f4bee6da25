/*
 * Builds the GLSL text for the scene-layer filters. The one-layer shaders (plain, map, colour) are
 * assembled once on first call and kept as function-local statics. The multi-layer shaders are
 * built per call from the list of drawn layer indices. The vertex shader computes each drawn
 * layer's texel coordinate. The fragment shader tests each of those coordinates against the
 * layer's square, blends that layer over the running base in list order, and optionally passes the
 * result through a look function. vxSceneBlendMapName tells callers which blend-mode indices have
 * a blend-map image.
 */
#include "camera/filters/VXFilterSceneShaders.h"

#include <string>

#include "platform/core/Format.h"

namespace camera {

namespace {

// The placement of a layer: true when the fragment at frame position `p`
// falls inside it, with the layer texel position in `uv`.
const char* const kPlacementFunction =
    "bool layerPositionOf(highp vec2 p, highp vec2 centre, highp float angle, highp float scaleWidth,\n"
    "                     highp float scaleHeight, highp float proportion, out highp vec2 uv) {\n"
    "  highp vec2 r = p - centre;\n"
    "  r.x = r.x / proportion;\n"
    "  highp float s = sin(-angle);\n"
    "  highp float c = cos(-angle);\n"
    "  uv.x = (r.x * c - r.y * s) * scaleWidth * proportion + 0.5;\n"
    "  uv.y = (r.x * s + r.y * c) * scaleHeight + 0.5;\n"
    "  return uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0;\n"
    "}\n";

// Declarations and the placement of the one-layer shaders.
const std::string& placement() {
  // Built once on first call from three pieces: the declarations with unsuffixed uniform names,
  // the shared placement function, and a wrapper that feeds it textureCoordinate2 and those
  // uniforms.
  static const std::string text = std::string(
                                      "varying highp vec2 textureCoordinate;\n"
                                      "varying highp vec2 textureCoordinate2;\n"
                                      "uniform sampler2D inputImageTexture;\n"
                                      "uniform sampler2D inputImageTexture2;\n"
                                      "uniform highp vec2 textureCenter;\n"
                                      "uniform highp float textureRotate;\n"
                                      "uniform highp float textureScaleWidth;\n"
                                      "uniform highp float textureScaleHeight;\n"
                                      "uniform highp float textureProportion;\n") +
                                  kPlacementFunction +
                                  "bool layerPosition(out highp vec2 uv) {\n"
                                  "  return layerPositionOf(textureCoordinate2, textureCenter, textureRotate,\n"
                                  "                         textureScaleWidth, textureScaleHeight, textureProportion, uv);\n"
                                  "}\n";
  return text;
}

// Luminance and the non-separable colour mode's clipping (highp).
const char* const kColourFunctions = R"(
highp float lum(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec3 clipcolor(highp vec3 c) {
  highp float l = lum(c);
  highp float n = min(min(c.r, c.g), c.b);
  highp float x = max(max(c.r, c.g), c.b);
  if (n < 0.0) c = l + ((c - l) * l) / (l - n);
  if (x > 1.0) c = l + ((c - l) * (1.0 - l)) / (x - l);
  return c;
}
highp vec3 setlum(highp vec3 c, highp float l) { return clipcolor(c + (l - lum(c))); }
)";

}  // namespace

const std::string& vxSceneBlendPlainShader() {
  // The layer is taken as premultiplied: rgb = base * (1 - a) + layer.rgb, and the base keeps its
  // own alpha. For example, base 0.8 under layer rgb 0.3 with a 0.5 gives 0.4 + 0.3 = 0.7; nothing
  // here clamps a sum above 1.
  static const std::string shader = "precision lowp float;\n" + placement() + R"(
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
  // inputImageTexture3 is the blend map. Each channel is looked up at x = the premultiplied layer
  // channel and y = the base channel, and reads its own component. Fragments outside the layer, or
  // with zero layer alpha, keep the base.
  static const std::string shader = "precision lowp float;\nuniform sampler2D inputImageTexture3;\n" + placement() + R"(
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

const std::string& vxSceneColorShader() {
  // Runs at high precision. It keeps the layer's colour but takes the base's luminance through
  // setlum, then mixes that over the base by the layer's alpha.
  static const std::string shader = "precision highp float;\n" + placement() + kColourFunctions + R"(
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

// Draws layers 0 to n-1 in order. A count of zero gives a vertex shader with no layer coordinates,
// which the copy and look programs use.
std::string vxSceneLayersVertexShader(size_t layerCount) {
  std::vector<size_t> all(layerCount);
  for (size_t i = 0; i < layerCount; ++i) all[i] = i;
  return vxSceneLayersSubsetVertexShader(all);
}

std::string vxSceneLayersShader(const std::vector<VXSceneLayerBlend>& layers, const std::string& look) {
  std::vector<size_t> all(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) all[i] = i;
  return vxSceneLayersSubsetShader(layers, all, look);
}

// Names carry the layer's own index, not its position in `drawn`. For drawn {1, 3} this declares
// textureCenter1 and textureCenter3, the same names the full program uses, so uniforms are found
// by the same strings.
std::string vxSceneLayersSubsetVertexShader(const std::vector<size_t>& drawn) {
  // The placement is affine in the frame position, so computed at the four
  // corners and interpolated it gives every fragment its layer texel
  // without a sine and a cosine per fragment and layer.
  std::string s =
      "attribute vec4 position;\n"
      "attribute vec4 inputTextureCoordinate;\n"
      "attribute vec4 inputTextureCoordinate2;\n"
      "varying highp vec2 textureCoordinate;\n";
  for (const size_t i : drawn)
    s += plat::format(
        "uniform highp vec2 textureCenter%u;\n"
        "uniform highp float textureRotate%u, textureScaleWidth%u, textureScaleHeight%u, textureProportion%u;\n"
        "varying highp vec2 layerCoordinate%u;\n",
        i, i, i, i, i, i);
  // This is the same arithmetic as kPlacementFunction but without the inside test. Coordinates
  // outside 0 to 1 are passed on as they are, and the fragment shader decides whether the fragment
  // is inside the layer.
  s += R"(
highp vec2 layerCoordinateOf(highp vec2 p, highp vec2 centre, highp float angle, highp float scaleWidth,
                             highp float scaleHeight, highp float proportion) {
  highp vec2 r = p - centre;
  r.x = r.x / proportion;
  highp float s = sin(-angle);
  highp float c = cos(-angle);
  return vec2((r.x * c - r.y * s) * scaleWidth * proportion + 0.5, (r.x * s + r.y * c) * scaleHeight + 0.5);
}
void main() {
  gl_Position = position;
  textureCoordinate = inputTextureCoordinate.xy;
)";
  for (const size_t i : drawn)
    s += plat::format(
        "  layerCoordinate%u = layerCoordinateOf(inputTextureCoordinate2.xy, textureCenter%u, textureRotate%u,\n"
        "                                      textureScaleWidth%u, textureScaleHeight%u, textureProportion%u);\n",
        i, i, i, i, i, i);
  return s + "}\n";
}

std::string vxSceneLayersSubsetShader(const std::vector<VXSceneLayerBlend>& layers, const std::vector<size_t>& drawn,
                                      const std::string& look) {
  // The unsuffixed inputImageTexture is input 0. Layer i samples inputImageTexture with suffix i +
  // 2, so layer 0 reads inputImageTexture2.
  std::string s =
      "precision highp float;\n"
      "varying highp vec2 textureCoordinate;\n"
      "uniform sampler2D inputImageTexture;\n";
  bool colour = false;
  for (const size_t i : drawn) {
    s += plat::format("uniform sampler2D inputImageTexture%u;\nvarying highp vec2 layerCoordinate%u;\n", i + 2, i);
    if (layers[i] == VXSceneLayerBlend::Map) s += plat::format("uniform sampler2D blendMap%u;\n", i);
    colour = colour || layers[i] == VXSceneLayerBlend::Colour;
  }
  // The luminance helpers are added only when a drawn layer uses the colour mode, so other
  // programs do not carry them.
  if (colour) s += kColourFunctions;
  // The look text is appended as given. The final line calls look(base), so this text must define
  // that function and may sample lookTexture.
  if (!look.empty()) s += "uniform sampler2D lookTexture;\n" + look;
  s += R"(bool insideLayer(highp vec2 uv) {
  return uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0;
}
void main() {
  vec4 base = texture2D(inputImageTexture, textureCoordinate);
  vec4 layer;
)";
  // The order of `drawn` is the blend order: each layer blends over the result of the layers
  // listed before it.
  for (const size_t i : drawn) {
    s += plat::format(
        "  if (insideLayer(layerCoordinate%u)) {\n"
        "    layer = texture2D(inputImageTexture%u, layerCoordinate%u);\n",
        i, i + 2, i);
    switch (layers[i]) {
      case VXSceneLayerBlend::Plain:
        // Clamping after every layer keeps base within 0 to 1. The next layer, and any map lookup
        // that uses base as a coordinate, then always receives values in range.
        s += "    base.rgb = clamp(base.rgb * (1.0 - layer.a) + layer.rgb, 0.0, 1.0);\n";
        break;
      case VXSceneLayerBlend::Map:
        // In low precision, as the one-layer map shader works: the steep
        // parts of a map magnify the smallest difference in its coordinates.
        s += plat::format(
            "    if (layer.a > 0.0) {\n"
            "      lowp vec4 lowBase = base;\n"
            "      lowp vec4 lowLayer = layer;\n"
            "      lowLayer.rgb = lowLayer.rgb * lowLayer.a;\n"
            "      base.rgb = vec3(texture2D(blendMap%u, vec2(lowLayer.r, lowBase.r)).r,\n"
            "                      texture2D(blendMap%u, vec2(lowLayer.g, lowBase.g)).g,\n"
            "                      texture2D(blendMap%u, vec2(lowLayer.b, lowBase.b)).b);\n"
            "    }\n",
            i, i, i);
        break;
      case VXSceneLayerBlend::Colour:
        s += "    base.rgb = clamp(base.rgb * (1.0 - layer.a) + setlum(layer.rgb, lum(base.rgb)) * layer.a, 0.0, 1.0);\n";
        break;
    }
    s += "  }\n";
  }
  // The look runs once, after all drawn layers have been blended, and its result is the fragment
  // colour.
  return s + (look.empty() ? "  gl_FragColor = base;\n}\n" : "  gl_FragColor = look(base);\n}\n");
}

// Only indices 2, 3 and 8 have a blend-map image. Any other index returns null, which blendForMode
// reads as a mode without a map.
const char* vxSceneBlendMapName(int blendModeIndex) {
  switch (blendModeIndex) {
    case 2: return "filter_blend_screen.jpg";
    case 3: return "filter_blend_overlay.jpg";
    case 8: return "filter_blend_softlight.jpg";
    default: return nullptr;
  }
}

}  // namespace camera
