#pragma once
// The layer of a shape: draws its path filled (opaque black unless set)
// and stroked when it has a stroke colour; a point hits it when it lies in
// the bounds and inside the path (non-zero winding).

#include <optional>

#include "platform/gfx/Color.h"
#include "platform/ui/Layer.h"
#include "pose/svg/SVGPath.h"

namespace pose::svg {

class CAShapeLayerWithHitTest : public plat::Layer {
 public:
  CAShapeLayerWithHitTest();

  const SVGPath& path() const { return path_; }
  void setPath(SVGPath p);
  // No value: not filled.
  const std::optional<plat::Color>& fillColor() const { return fillColor_; }
  void setFillColor(std::optional<plat::Color> c);
  const std::optional<plat::Color>& strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<plat::Color> c);
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w);

  void drawInContext(plat::GraphicsContext& gc) override;
  bool containsPoint(plat::Point p) const override;

 private:
  SVGPath path_;
  std::optional<plat::Color> fillColor_ = plat::Color::black();
  std::optional<plat::Color> strokeColor_;
  double lineWidth_ = 1;
};

}  // namespace pose::svg
