#pragma once
// "linearGradient" (and "radialGradient", drawn the same way): an axial
// gradient from (x1, y1) to (x2, y2) in document units, used by shapes as
// their fill through the document's table of gradients by id.

#include <memory>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "pose/svg/SVGElement.h"

namespace pose::svg {

class SVGGradientStop;

class SVGGradientElement : public SVGElement {
 public:
  using SVGElement::SVGElement;
  void parseAttributes(const xml::XmlAttributes& attributes) override;
  void addStop(std::shared_ptr<SVGGradientStop> stop);

  const std::vector<std::shared_ptr<SVGGradientStop>>& stops() const { return stops_; }
  plat::Point startPoint() const { return startPoint_; }
  plat::Point endPoint() const { return endPoint_; }
  // Built from the stops on the first request, then reused (later stops are ignored).
  const std::vector<plat::Color>& colors();
  const std::vector<double>& locations();

 private:
  void buildColors();
  std::vector<std::shared_ptr<SVGGradientStop>> stops_;
  plat::Point startPoint_, endPoint_;
  bool built_ = false;
  std::vector<plat::Color> colors_;
  std::vector<double> locations_;
};

}  // namespace pose::svg
