/*
 * Wraps a copy of one path element in its own document, sized to the path's control-point box, and
 * reports touches to a delegate. The constructor builds that document and copies the element's
 * identifier, opacity, stroke and fill onto a fresh path element. It then hands the document to
 * SVGView, which adds the document's layer tree. A touch ending inside a path of the document goes
 * to handleElement and on to the delegate, and pathElementLayer finds the copy's layer again by
 * its identifier.
 */
#include "pose/svg/views/SVGPathView.h"

#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGPathElement.h"
#include "pose/svg/views/SVGLayerBuilder.h"

namespace pose::svg {

namespace {
// The control-point box rounded outward to whole points; both the view's frame and the document's
// size come from it.
plat::Rect boxOf(const SVGPathElement& e) { return SVGLayerBuilder::integral(e.path().controlPointBox()); }
}  // namespace

SVGPathView::SVGPathView(const SVGPathElement& element, bool translateTowardOrigin)
    : SVGView(plat::Rect(0, 0, boxOf(element).width(), boxOf(element).height())) {
  plat::Rect box = boxOf(element);
  auto document = SVGDocument::documentWithFrame(plat::Rect(0, 0, box.width(), box.height()));
  pathElement_ = std::make_shared<SVGPathElement>(document.get(), "path");
  // A local copy so that loadPath can take its address; with translateTowardOrigin the path is
  // translated by the box's x and y.
  SVGPath path = translateTowardOrigin ? element.path().translated(box.x(), box.y()) : element.path();
  pathElement_->loadPath(&path);
  // The identifier is copied so that pathElementLayer can find this element's layer by name.
  pathElement_->setIdentifier(element.identifier());
  pathElement_->setOpacity(element.opacity());
  pathElement_->setStrokeColor(element.strokeColor());
  pathElement_->setStrokeWidth(element.strokeWidth());
  pathElement_->setFillType(element.fillType());
  pathElement_->setFillColor(element.fillColor());
  pathElement_->setFillPattern(element.fillPattern());
  document->addChild(pathElement_);
  // Set last, after the child is added, because setDocument builds the document's layer tree from
  // the children it has at that moment.
  setDocument(document);
}

void SVGPathView::touchesEnded(const plat::TouchSet& touches, const plat::Event&) {
  // Only the first touch in the set is tested.
  if (touches.empty() || !document()) return;
  const plat::Touch& touch = *touches.front();
  plat::Point at = touch.locationInView(this);
  // Each path element the aggregator visits whose path contains the point is reported, so
  // overlapping paths can all reach the delegate.
  document()->applyAggregator([&](SVGElement& e) {
    if (auto path = dynamic_cast<SVGPathElement*>(&e); path && path->path().contains(at)) handleElement(*path, touch);
  });
}

void SVGPathView::handleElement(SVGPathElement& element, const plat::Touch& touch) {
  if (delegate_) delegate_->pathView(*this, element, touch);
}

std::shared_ptr<plat::Layer> SVGPathView::pathElementLayer() {
  if (!document()) return nullptr;
  // Searches the document's tree depth first for the first layer named after the copied element's
  // identifier.
  return SVGLayerBuilder::layerWithIdentifier(*document(), pathElement_->identifier());
}

void SVGPathView::enumerateChildLayersUsingBlock(const std::function<void(plat::Layer&)>& block) {
  enumerateChildLayersUsingBlock(block, layer());
}

void SVGPathView::enumerateChildLayersUsingBlock(const std::function<void(plat::Layer&)>& block, plat::Layer& parent) {
  // Pre-order: the starting layer itself is visited first, then each sublayer's subtree in turn.
  block(parent);
  for (const auto& sub : parent.sublayers()) enumerateChildLayersUsingBlock(block, *sub);
}

}  // namespace pose::svg
