/*
 * Reads the root element's width, height and viewBox and passes all three to the delegate after
 * each root tag. Width and height are truncated toward zero into int32 and clamped at its limits.
 * The viewBox is taken only from exactly four values separated by single spaces.
 */
#include "pose/VXSVGHeader.h"

#include <string>
#include <vector>

#include "pose/svg/SVGNumbers.h"

namespace pose {

namespace {
int32_t truncated(const std::string& text) {
  float v = svg::svgFloatValue(text);
  // Clamped before the cast, whose result is undefined for floats outside the int32 range; "12.9"
  // gives 12 and "-3.7" gives -3.
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}
}  // namespace

void VXSVGHeader::parseAttributes(const xml::XmlAttributes& a, plat::GraphicsContext*) {
  if (auto it = a.find("width"); it != a.end()) width_ = truncated(it->second);
  if (auto it = a.find("height"); it != a.end()) height_ = truncated(it->second);
  if (auto it = a.find("viewBox"); it != a.end()) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits on single spaces only and keeps at most four parts: "0 0 100 100 5" uses the first
    // four, and a double space yields an empty part.
    while (parts.size() < 4) {
      size_t end = it->second.find(' ', start);
      parts.push_back(it->second.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // Fewer than four values leave the viewBox empty.
    if (parts.size() == 4)
      viewBox_ = plat::Rect(svg::svgFloatValue(parts[0]), svg::svgFloatValue(parts[1]), svg::svgFloatValue(parts[2]),
                            svg::svgFloatValue(parts[3]));
  }
  // Values are sent even when the attributes were absent: 0 for a missing size, and the earlier
  // viewBox.
  if (auto d = delegate()) {
    d->setViewWidth(static_cast<float>(width_));
    d->setViewHeight(static_cast<float>(height_));
    d->setViewBoxFrame(viewBox_);
  }
}

}  // namespace pose
