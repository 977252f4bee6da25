/*
 * Each setter stores its value and marks the layer for redraw; drawing fills and then strokes the
 * stored path, so the stroke lies on top of the fill.
 */
#include "pose/svg/views/CAShapeLayerWithHitTest.h"

#include "platform/gfx/GraphicsContext.h"

namespace pose::svg {

CAShapeLayerWithHitTest::CAShapeLayerWithHitTest() { setDrawsContent(true); }

void CAShapeLayerWithHitTest::setPath(SVGPath p) {
  path_ = std::move(p);
  setNeedsDisplay();
}

void CAShapeLayerWithHitTest::setFillColor(std::optional<plat::Color> c) {
  fillColor_ = std::move(c);
  setNeedsDisplay();
}

void CAShapeLayerWithHitTest::setStrokeColor(std::optional<plat::Color> c) {
  strokeColor_ = std::move(c);
  setNeedsDisplay();
}

void CAShapeLayerWithHitTest::setLineWidth(double w) {
  lineWidth_ = w;
  setNeedsDisplay();
}

void CAShapeLayerWithHitTest::drawInContext(plat::GraphicsContext& gc) {
  if (path_.isEmpty()) return;
  if (fillColor_) {
    // The fill and the stroke each build the path afresh before painting.
    gc.beginPath();
    path_.addTo(gc);
    gc.setFillColor(*fillColor_);
    gc.fillPath();
  }
  // A stroke colour alone draws nothing; the width must also be above 0.
  if (strokeColor_ && lineWidth_ > 0) {
    gc.beginPath();
    path_.addTo(gc);
    gc.setStrokeColor(*strokeColor_);
    gc.setLineWidth(lineWidth_);
    gc.strokePath();
  }
}

bool CAShapeLayerWithHitTest::containsPoint(plat::Point p) const {
  return bounds().contains(p) && path_.contains(p);
}

}  // namespace pose::svg
