/*
 * Hosts a document's layer tree as sublayers of the view's own layer. setDocument and swapLayer
 * both clear the current sublayers first. setDocument then adds the tree that SVGLayerBuilder
 * keeps for the document. swapLayer instead adds a layer the caller made, resets both transforms
 * and takes that layer's frame.
 */
#include "pose/svg/views/SVGView.h"

#include "platform/core/Assert.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/views/SVGLayerBuilder.h"

namespace pose::svg {

namespace {
plat::Rect frameOf(const std::shared_ptr<SVGDocument>& d) {
  // A null document fails the assertion before its size is read.
  VX_ASSERT(d != nullptr, "document != nil");
  return plat::Rect(0, 0, d->width(), d->height());
}
}  // namespace

// Leaves the view without a document until a subclass sets one.
SVGView::SVGView(const plat::Rect& frame) : plat::View(frame) {}

SVGView::SVGView(std::shared_ptr<SVGDocument> document) : plat::View(frameOf(document)) {
  setDocument(std::move(document));
}

SVGView::SVGView(const std::shared_ptr<plat::Layer>& layer, std::shared_ptr<SVGDocument> document)
    : plat::View(layer ? layer->frame() : plat::Rect()), document_(std::move(document)) {
  // A null layer leaves the view empty with a zero frame.
  if (layer) this->layer().addSublayer(layer);
}

SVGView::~SVGView() = default;

void SVGView::removeLayers() {
  // A copy, because removeFromSuperlayer changes the list being walked; layers are removed last to
  // first.
  auto subs = layer().sublayers();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->removeFromSuperlayer();
}

void SVGView::setDocument(std::shared_ptr<SVGDocument> document) {
  // Passing the current document again keeps the existing layers untouched.
  if (document == document_) return;
  document_ = std::move(document);
  removeLayers();
  // Since the document keeps its tree, two views given the same document are handed the same tree.
  if (document_) layer().addSublayer(SVGLayerBuilder::layerTree(*document_));
}

void SVGView::swapLayer(const std::shared_ptr<plat::Layer>& newLayer, std::shared_ptr<SVGDocument> document) {
  removeLayers();
  if (document != document_) document_ = std::move(document);
  // Both transforms are reset before the new frame is set, so the frame is applied untransformed.
  setTransform(plat::AffineTransform::identity());
  layer().setTransform(plat::Transform3D::identity());
  if (newLayer) {
    setFrame(newLayer->frame());
    layer().addSublayer(newLayer);
  }
}

void SVGView::addSublayerFromDocument(SVGDocument& document) {
  // Added above the existing sublayers; document() is not changed.
  layer().addSublayer(SVGLayerBuilder::layerTree(document));
}

}  // namespace pose::svg
