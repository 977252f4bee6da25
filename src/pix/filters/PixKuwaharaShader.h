#pragma once
// Fragment shaders of the Kuwahara oil-paint filters. Four square windows
// share the pixel, one per quadrant; the output is the mean colour of the
// first window with the smallest colour variance. Samples step by the fixed
// texel of a 768 x 1024 image, whatever the input size.
#include <string>

namespace pix {

// Windows of (radius + 1)^2 samples, radius from the integer uniform
// "radius"; windows tested in the order lower left, lower right, upper
// right, upper left (x and y offsets -r..0 or 0..r).
std::string kuwaharaShader();
// The radius fixed at 3, every sample read once and added to each window
// that holds it; windows tested lower left, upper left, upper right, lower
// right.
std::string kuwaharaRadius3Shader();

}  // namespace pix
