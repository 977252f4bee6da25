#pragma once
// Fragment shaders of the two-input blends. The prelude declares both
// inputs and reads them into the vec4s `base` (input 0) and `overlay`
// (input 1); `body` writes gl_FragColor from them. `declarations` go before
// main (uniforms, helper functions). Denominators that can reach zero are
// tested before the division, so no pixel depends on a driver's answer to
// 0 / 0.
#include <string>

namespace pix {

std::string blendShader(const std::string& body, const std::string& declarations = {});

// The non-separable blend functions on rgb: lum, clipColor, setLum, sat and
// setSat. setSat scales every channel's distance from the smallest, so ties
// between channels get the same value whatever their order.
extern const char* const kPixNonSeparableBlendFunctions;

// One channel of the overlay and hard-light blends: the multiply half when
// `multiply` holds, else the screen half, plus what each layer shows through
// the other's transparency.
extern const char* const kPixOverlayChannelFunction;

// Distance in the (Cr, Cb) plane between a colour and a key colour, the
// measure of the chroma keys.
extern const char* const kPixChromaDistanceFunction;

}  // namespace pix
