#pragma once
// Turns a parsed document into a layer tree: a layer per drawable element
// (groups, shapes, gradients standing in for the shapes that use them,
// images, text), placed in its parent's coordinates on whole points. The
// document keeps the tree it was given (layerTree). This is the drawing
// side of the elements; the document model itself knows nothing of layers.
// Main thread.

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Layer.h"

namespace pose::svg {

class SVGDocument;
class SVGElement;

class SVGLayerBuilder {
 public:
  // The element's own layer without sublayers; null for elements that do not draw.
  static std::shared_ptr<plat::Layer> autoreleasedLayer(SVGElement& element);
  // Adjusts an element's layer after its children's layers were added.
  static void layoutLayer(SVGElement& element, plat::Layer& layer);
  // The layer of `element` with the layers of its drawable children below it.
  static std::shared_ptr<plat::Layer> layerWithElement(SVGElement& element);
  // The document's tree, built on first request and then kept by the document.
  static std::shared_ptr<plat::Layer> layerTree(SVGDocument& document);
  // The gradient layer for fill `id`, masked by `shapeLayer`; the shape layer
  // itself when no gradient has that id.
  static std::shared_ptr<plat::Layer> useFillId(SVGDocument& document, const std::string& id,
                                                std::shared_ptr<plat::Layer> shapeLayer);
  // The first layer named `id`, depth first, a layer before its sublayers.
  static std::shared_ptr<plat::Layer> layerWithIdentifier(SVGDocument& document, const std::string& id);
  static std::shared_ptr<plat::Layer> layerWithIdentifier(const std::string& id,
                                                          const std::shared_ptr<plat::Layer>& layer);
  // A new layer holding the layers of the document's drawable children.
  static std::shared_ptr<plat::Layer> tiledLayer(SVGDocument& document);
  // Expanded outward to whole points.
  static plat::Rect integral(const plat::Rect& r);
};

}  // namespace pose::svg
