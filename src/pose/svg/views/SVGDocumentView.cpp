/*
 * Builds one document's layer tree at construction, recursing through layered elements, filling
 * the id map and logging each element-to-layer pair.
 */
#include "pose/svg/views/SVGDocumentView.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/views/SVGLayerBuilder.h"

namespace pose::svg {

std::shared_ptr<SVGDocumentView> SVGDocumentView::documentViewWithDocument(std::shared_ptr<SVGDocument> document) {
  return std::make_shared<SVGDocumentView>(std::move(document));
}

SVGDocumentView::SVGDocumentView(std::shared_ptr<SVGDocument> document) : svg_(std::move(document)) {
  // The document must be non-null, because everything below dereferences it.
  VX_ASSERT(svg_ != nullptr, "Attempted to init with a nil SVGDocument");
  rootLayer_ = layerWithElement(*svg_);
  if (!svg_->identifier().empty()) layersByElementId_[svg_->identifier()] = rootLayer_;
  plat::logf("[%@] ROOT element id: %@ => layer: %p", std::string("SVGDocumentView"), svg_->identifier(),
             static_cast<const void*>(rootLayer_.get()));
}

std::shared_ptr<plat::Layer> SVGDocumentView::layerWithElement(SVGElement& element) {
  auto layer = SVGLayerBuilder::autoreleasedLayer(element);
  // Elements without a layer are dropped along with their subtree; childless ones are returned as
  // built.
  if (!layer || element.children().empty()) return layer;
  for (const auto& child : element.children()) {
    if (!child->isLayered()) continue;
    auto sub = layerWithElement(*child);
    if (!sub) continue;
    layer->addSublayer(sub);
    // A repeated id overwrites the earlier entry, and a child is recorded after its own
    // descendants.
    if (!child->identifier().empty()) layersByElementId_[child->identifier()] = sub;
    plat::logf("[%@] element id: %@ => layer: %p", std::string("SVGDocumentView"), child->identifier(),
               static_cast<const void*>(sub.get()));
  }
  // Groups are laid out only after all their sublayers exist, because their frame is the union of
  // those frames.
  if (&element != svg_.get()) SVGLayerBuilder::layoutLayer(element, *layer);
  layer->setNeedsDisplay();
  return layer;
}

}  // namespace pose::svg
