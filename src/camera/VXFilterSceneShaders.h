#pragma once
// The fragment shaders of the pose-layer filters. All three place the layer
// (input 1) the same way: the fragment's frame position, taken relative to
// the layer centre, corrected for the frame's aspect, turned back by the
// layer's angle and scaled gives the layer texel; fragments outside the
// layer keep input 0 unchanged, and the output alpha is always input 0's.
#include <string>

namespace camera {

// Premultiplied layer over the image.
const std::string& vxSceneBlendPlainShader();
// Each channel through a blend map (input 2): x the layer value, y the base value.
const std::string& vxSceneBlendMapShader();
// The layer's hue and saturation with the image's luminance.
const std::string& vxSceneColorShader();

}  // namespace camera
