/*
 * Reads one path element's paint attributes and its path data, then draws the path straight into
 * the pass's context. parseAttributes runs parseColor before parseData, so the fill, stroke and
 * width are settled before anything is drawn. A zero stroke width selects a fill; any other width
 * selects a stroke.
 */
#include "pose/VXSVGPath.h"

#include "platform/gfx/GraphicsContext.h"
#include "pose/svg/SVGNumbers.h"
#include "pose/svg/SVGPathData.h"

namespace pose {

namespace {
// Scales an opacity in 0..1 to an alpha byte. The !(v > 0) test also catches NaN, so NaN and
// values at or below 0 give 0, and values of 255 or more clamp to 255. For example, "0.5" gives
// 127.5, which truncates to 127.
uint8_t alphaByte(const std::string& text) {
  float v = svg::svgFloatValue(text) * 255;
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<uint8_t>(v);
}
}  // namespace

void VXSVGPath::parseAttributes(const xml::XmlAttributes& a, plat::GraphicsContext* context) {
  parseColor(a);
  if (auto it = a.find("d"); it != a.end()) parseData(it->second, context);
}

void VXSVGPath::parseColor(const xml::XmlAttributes& a) {
  if (auto it = a.find("fill"); it != a.end()) {
    // "none" draws no fill (the colour table has no such name).
    fill_ = it->second.rfind("none", 0) == 0 ? svg::SVGColor{0, 0, 0, 0} : svg::SVGParseColorString(it->second);
  }
  // Both opacity attributes replace the alpha of the colour just parsed, so they must come after
  // "fill". Because "fill-opacity" is read second, it wins when both are present.
  if (auto it = a.find("opacity"); it != a.end()) fill_.a = alphaByte(it->second);
  if (auto it = a.find("fill-opacity"); it != a.end()) fill_.a = alphaByte(it->second);
  // The width is read before "stroke" so that an explicit width survives. A stroke colour with no
  // width gets width 1, and "none" resets the width to 0, which selects the fill in parseData.
  if (auto it = a.find("stroke-width"); it != a.end()) strokeWidth_ = svg::svgFloatValue(it->second);
  if (auto it = a.find("stroke"); it != a.end()) {
    if (it->second.rfind("none", 0) == 0) {
      strokeWidth_ = 0;
    } else {
      stroke_ = svg::SVGParseColorString(it->second);
      if (strokeWidth_ == 0) strokeWidth_ = 1;
    }
  }
  if (auto it = a.find("stroke-opacity"); it != a.end()) stroke_.a = alphaByte(it->second);
}

void VXSVGPath::parseData(const std::string& d, plat::GraphicsContext* context) {
  svg::SVGPath path = svg::SVGPathFromPathData(d, svg::SVGPathDataDialect{false, false});
  // The data is parsed even without a context, but nothing is drawn.
  if (!context) return;
  context->beginPath();
  path.addTo(*context, outputScale());
  if (strokeWidth_ == 0) {
    context->setFillColor(svg::SVGColorToCGColor(fill_));
    context->fillPath();
  } else {
    context->setStrokeColor(svg::SVGColorToCGColor(stroke_));
    // The line width is multiplied by the same output scale as the path coordinates.
    context->setLineWidth(strokeWidth_ * outputScale());
    context->strokePath();
  }
}

}  // namespace pose
