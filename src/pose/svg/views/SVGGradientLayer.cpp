/*
 * Stores the gradient settings, redrawing on each change, and paints them clipped to the bounds.
 */
#include "pose/svg/views/SVGGradientLayer.h"

#include <algorithm>

#include "platform/gfx/GraphicsContext.h"

namespace pose::svg {

SVGGradientLayer::SVGGradientLayer() { setDrawsContent(true); }

void SVGGradientLayer::setColors(std::vector<plat::Color> c, std::vector<double> locations) {
  colors_ = std::move(c);
  locations_ = std::move(locations);
  setNeedsDisplay();
}

void SVGGradientLayer::drawInContext(plat::GraphicsContext& gc) {
  if (colors_.empty()) return;
  std::vector<plat::GradientStop> stops;
  for (size_t i = 0; i < colors_.size(); ++i) {
    // Missing locations are spread evenly: three colours give 0, 0.5 and 1, and a single colour
    // sits at 0; every location is clamped to 0..1.
    double at = i < locations_.size() ? locations_[i] : (colors_.size() > 1 ? double(i) / (colors_.size() - 1) : 0);
    stops.push_back({std::clamp(at, 0.0, 1.0), colors_[i]});
  }
  plat::Rect b = bounds();
  // Unit points are scaled into the bounds: the default start (0.5, 0) on a 100 by 200 box at the
  // origin becomes (50, 0).
  plat::Point a{b.x() + start_.x * b.width(), b.y() + start_.y * b.height()};
  plat::Point z{b.x() + end_.x * b.width(), b.y() + end_.y * b.height()};
  gc.save();
  gc.clipToRect(b);
  gc.drawLinearGradient(stops, a, z, plat::kGradientDrawsBeforeStartLocation | plat::kGradientDrawsAfterEndLocation);
  gc.restore();
}

}  // namespace pose::svg
