#pragma once
// An axial gradient over the layer's bounds: colours at locations, from a
// start point to an end point in unit coordinates of the bounds; the end
// colours extend beyond them.

#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/Layer.h"

namespace pose::svg {

class SVGGradientLayer : public plat::Layer {
 public:
  SVGGradientLayer();
  void setColors(std::vector<plat::Color> c, std::vector<double> locations);
  const std::vector<plat::Color>& colors() const { return colors_; }
  const std::vector<double>& locations() const { return locations_; }
  plat::Point startPoint() const { return start_; }
  void setStartPoint(plat::Point p) { start_ = p; }
  plat::Point endPoint() const { return end_; }
  void setEndPoint(plat::Point p) { end_ = p; }
  void drawInContext(plat::GraphicsContext& gc) override;

 private:
  std::vector<plat::Color> colors_;
  std::vector<double> locations_;
  plat::Point start_{0.5, 0}, end_{0.5, 1};
};

}  // namespace pose::svg
