#pragma once
// The fragment shaders of the pose-layer filters. All of them place a layer
// the same way: the fragment's frame position, taken relative to the layer
// centre, corrected for the frame's aspect, turned back by the layer's angle
// and scaled gives the layer texel; fragments outside the layer keep the
// image below unchanged, and the output alpha is always input 0's.
#include <string>
#include <vector>

namespace camera {

// How one layer meets the image below it.
enum class VXSceneLayerBlend : unsigned char {
  Plain,   // premultiplied layer over the image
  Map,     // each channel through a blend map: x the layer value, y the base value
  Colour,  // the layer's hue and saturation with the image's luminance
};

// Premultiplied layer over the image.
const std::string& vxSceneBlendPlainShader();
// Each channel through a blend map (input 2): x the layer value, y the base value.
const std::string& vxSceneBlendMapShader();
// The layer's hue and saturation with the image's luminance.
const std::string& vxSceneColorShader();

// The pair of shaders drawing several layers in order over input 0: layer
// i is input i + 1 of a six-input filter, placed by the uniforms
// `textureCenter<i>`, `textureRotate<i>`, `textureScaleWidth<i>`,
// `textureScaleHeight<i>` and `textureProportion<i>`, and a map layer
// samples `blendMap<i>`. Each layer blends over the result of the ones
// before it at the same fragment. A non-empty `look` (a function
// `look(colour)` reading `lookTexture`) colours the result last.
std::string vxSceneLayersVertexShader(size_t layerCount);
std::string vxSceneLayersShader(const std::vector<VXSceneLayerBlend>& layers, const std::string& look = {});
// The same pair drawing only the layers listed in `drawn` (indices into
// `layers`, in order), under the same names: where a part of the frame is
// reached by those layers alone, it gets what the whole pair gives it.
std::string vxSceneLayersSubsetVertexShader(const std::vector<size_t>& drawn);
std::string vxSceneLayersSubsetShader(const std::vector<VXSceneLayerBlend>& layers, const std::vector<size_t>& drawn,
                                      const std::string& look = {});

// The blend map image of a blend-mode index, or null for a mode drawn
// without one.
const char* vxSceneBlendMapName(int blendModeIndex);

}  // namespace camera
