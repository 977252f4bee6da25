#pragma once
// A "path" of the small path renderer: fill or stroke colour and width, and
// the path data, drawn into the pass's context as soon as it is read: filled
// when there is no stroke width, else stroked, never both.

#include <string>

#include "pose/VXSVGElement.h"
#include "pose/svg/SVGColor.h"

class VXSVGPath : public VXSVGElement {
 public:
  using VXSVGElement::VXSVGElement;
  void parseAttributes(const XmlAttributes& attributes, plat::GraphicsContext* context) override;
  void parseColor(const XmlAttributes& attributes);
  void parseData(const std::string& d, plat::GraphicsContext* context);

  SVGColor fillColor() const { return fill_; }
  SVGColor strokeColor() const { return stroke_; }
  float strokeWidth() const { return strokeWidth_; }

 private:
  SVGColor fill_{0, 0, 0, 0};
  SVGColor stroke_{0, 0, 0, 0};
  float strokeWidth_ = 0;
};
