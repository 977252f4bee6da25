#pragma once
// Fragment shaders over the 3x3 neighbourhood of the neighbour-sampling
// vertex shader: the prelude declares the nine varyings and reads the red
// channel of each into the floats c, l, r, t, b, tl, tr, bl, br; `body`
// writes gl_FragColor from them. `declarations` go before main (uniforms,
// helper functions); `sample` turns a texture fetch into the float, its
// "%s" standing for the coordinate (the default takes red).
#include <string>

namespace pix {

// Body lines giving the Sobel gradient of the nine floats as h (vertical
// change) and v (horizontal change).
extern const char* const kPixSobelGradient;

std::string neighbourhoodShader(const std::string& body, const std::string& declarations = {},
                                const std::string& sample = "texture2D(inputImageTexture, %s).r");

}  // namespace pix
