#pragma once
// The fixed 9-tap line kernel of the directional blurs (centre 0.18, then
// 0.15, 0.12, 0.09 and 0.05 on each side), as GLSL text summing `fetch(i)`
// for i = 0..8 (4 is the centre).
#include <functional>
#include <string>

namespace pix {

std::string nineTapKernelSum(const std::function<std::string(int)>& fetch);

// A vertex shader for the two-pass samplers: "textureCoordinate" and the
// nine varyings "blurCoordinates[i]" at (i - 4) steps of
// ("texelWidthOffset", "texelHeightOffset").
extern const char* const kNineStepVertexShader;

}  // namespace pix
