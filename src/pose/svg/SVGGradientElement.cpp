/*
 * Parses the gradient's end points and collects its stops. On the first request for either, the
 * stops become parallel colour and offset arrays. After that the stop list is emptied and addStop
 * does nothing.
 */
#include "pose/svg/SVGGradientElement.h"

#include "pose/svg/SVGColor.h"
#include "pose/svg/SVGGradientStop.h"
#include "pose/svg/SVGNumbers.h"

namespace pose::svg {

void SVGGradientElement::parseAttributes(const xml::XmlAttributes& a) {
  SVGElement::parseAttributes(a);
  auto value = [&](const char* name, float fallback) {
    auto it = a.find(name);
    return it == a.end() ? fallback : svgFloatValue(it->second);
  };
  startPoint_ = {value("x1", 0), value("y1", 0)};
  // Missing coordinates default to a horizontal axis from (0, 0) to (1, 0).
  endPoint_ = {value("x2", 1), value("y2", 0)};
}

void SVGGradientElement::addStop(std::shared_ptr<SVGGradientStop> stop) {
  if (!built_) stops_.push_back(std::move(stop));
}

void SVGGradientElement::buildColors() {
  if (built_) return;
  built_ = true;
  for (const auto& s : stops_) {
    locations_.push_back(s->offset());
    colors_.push_back(SVGColorToCGColor(s->stopColor()));
  }
  stops_.clear();
}

const std::vector<plat::Color>& SVGGradientElement::colors() {
  buildColors();
  return colors_;
}

const std::vector<double>& SVGGradientElement::locations() {
  buildColors();
  return locations_;
}

}  // namespace pose::svg
