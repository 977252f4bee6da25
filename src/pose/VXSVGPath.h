#pragma once
// A "path" of the small path renderer: fill or stroke colour and width, and
// the path data, drawn into the pass's context as soon as it is read: filled
// when there is no stroke width, else stroked, never both.

#include <string>

#include "pose/VXSVGElement.h"
#include "pose/svg/SVGColor.h"

namespace pose {

class VXSVGPath : public VXSVGElement {
 public:
  using VXSVGElement::VXSVGElement;
  void parseAttributes(const xml::XmlAttributes& attributes, plat::GraphicsContext* context) override;
  void parseColor(const xml::XmlAttributes& attributes);
  void parseData(const std::string& d, plat::GraphicsContext* context);

  svg::SVGColor fillColor() const { return fill_; }
  svg::SVGColor strokeColor() const { return stroke_; }
  float strokeWidth() const { return strokeWidth_; }

 private:
  svg::SVGColor fill_{0, 0, 0, 0};
  svg::SVGColor stroke_{0, 0, 0, 0};
  float strokeWidth_ = 0;
};

}  // namespace pose
