/*
 * Reads a stop's offset and, from its inline style, its colour and opacity, folding the opacity
 * into the colour's alpha byte.
 */
#include "pose/svg/SVGGradientStop.h"

#include "pose/svg/SVGNumbers.h"
#include "pose/svg/SVGParser.h"

namespace pose::svg {

void SVGGradientStop::parseAttributes(const xml::XmlAttributes& a) {
  if (auto it = a.find("offset"); it != a.end()) offset_ = svgFloatValue(it->second);
  if (auto it = a.find("style"); it != a.end()) {
    xml::XmlAttributes style = SVGParser::NSDictionaryFromCSSAttributes(it->second);
    if (auto c = style.find("stop-color"); c != style.end()) stopColor_ = SVGParseColorString(c->second);
    auto o = style.find("stop-opacity");
    stopOpacity_ = o == style.end() ? 1.0f : svgFloatValue(o->second);
    float alpha = stopOpacity_ * 255;
    // Clamped to 0..255 and truncated: opacity 0.5 gives 127.5, stored as 127, and a missing
    // opacity gives 255.
    stopColor_.a = alpha >= 255 ? 255 : alpha > 0 ? static_cast<uint8_t>(alpha) : 0;
  }
  SVGElement::parseAttributes(a);
}

}  // namespace pose::svg
