#pragma once
// Colours of the SVG reader: four bytes red, green, blue, alpha (255 full),
// read from "rgb(r,g,b)", "#rrggbb" or one of the 147 CSS colour names.

#include <cstdint>
#include <string_view>

#include "platform/gfx/Color.h"

namespace pose::svg {

struct SVGColor {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const SVGColor&) const = default;
};

SVGColor SVGMakeRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Alpha is always 255. Unknown text gives opaque black.
SVGColor SVGParseColorString(std::string_view text);
// Exact, case-sensitive; opaque black for a name not in the table.
SVGColor SVGNamedColorLookup(std::string_view name);
// Each component divided by 255.
plat::Color SVGColorToCGColor(SVGColor c);

}  // namespace pose::svg
