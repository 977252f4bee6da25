#pragma once
// The "value of a string" readers of the SVG reader and the pose
// configuration: leading white space, then the longest decimal number at the
// start of the text; 0 when there is none. Results are always finite.

#include <cstdint>
#include <string_view>

namespace pose::svg {

// Sign, digits, optional fraction and exponent, as a float.
float svgFloatValue(std::string_view text);
// Sign and digits only, clamped to the 32-bit range.
int32_t svgIntValue(std::string_view text);

}  // namespace pose::svg
