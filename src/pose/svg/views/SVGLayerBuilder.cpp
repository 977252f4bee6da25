/*
 * Turns document elements into layers, one layer kind per element type, and recurses so that each
 * group's frame is fitted around its finished children. Shapes sit in frames rounded to whole
 * units, gradient fills wrap the shape layer as a mask, and images arrive later from a background
 * queue. layerTree caches the finished tree on the document, and id lookups search layer names.
 */
#include "pose/svg/views/SVGLayerBuilder.h"

#include <cmath>

#include "platform/core/GlobalQueue.h"
#include "platform/core/RunLoop.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGGradientElement.h"
#include "pose/svg/SVGGroupElement.h"
#include "pose/svg/SVGImageElement.h"
#include "pose/svg/SVGPattern.h"
#include "pose/svg/SVGShapeElement.h"
#include "pose/svg/SVGStyleCatcher.h"
#include "pose/svg/SVGTextElement.h"
#include "pose/svg/views/CALayerWithChildHitTest.h"
#include "pose/svg/views/CAShapeLayerWithHitTest.h"
#include "pose/svg/views/SVGGradientLayer.h"
#include "pose/svg/views/SVGTextLayer.h"

namespace pose::svg {

namespace {

std::shared_ptr<plat::Layer> shapeLayer(SVGShapeElement& shape) {
  auto layer = std::make_shared<CAShapeLayerWithHitTest>();
  layer->setName(shape.identifier());
  layer->setOpacity(shape.opacity());
  plat::Rect box = SVGLayerBuilder::integral(shape.path().boundingBox());
  // Drawn content is clipped to the layer's bounds here, so a stroked shape's
  // layer also covers the half of the stroke outside the outline.
  if (shape.strokeWidth() > 0 && !shape.path().isEmpty()) {
    // A width of 3 gives a margin of ceil(1.5) = 2 on every side.
    double m = std::ceil(shape.strokeWidth() / 2);
    box = box.insetBy(-m, -m);
  }
  layer->setPath(shape.path().translated(box.x(), box.y()));
  layer->setFrame(box);
  if (shape.strokeWidth() != 0 && shape.strokeCG()) {
    layer->setLineWidth(shape.strokeWidth());
    layer->setStrokeColor(*shape.strokeCG());
  }
  std::shared_ptr<plat::Layer> result = layer;
  // For a gradient fill the gradient layer is returned instead; without a document the plain shape
  // layer is returned.
  if (shape.fillType() == SVGShapeElement::kFillGradient) {
    // The shape layer keeps its default black fill: as a mask it shows the gradient inside the outline.
    if (SVGDocument* doc = shape.document()) result = SVGLayerBuilder::useFillId(*doc, shape.fillId(), layer);
  } else if (shape.fillType() == SVGShapeElement::kFillSolid && shape.fillCG()) {
    layer->setFillColor(*shape.fillCG());
  } else {
    layer->setFillColor(std::nullopt);
  }
  // A pattern overrides whichever fill was chosen above, and it does so on the shape layer even
  // when that layer masks a gradient.
  if (shape.fillPattern()) layer->setFillColor(shape.fillPattern()->CGColor());
  // The style catcher runs last and on the shape layer, so its changes win over the attributes.
  if (!shape.styleClass().empty() && shape.document() && shape.document()->catcher())
    shape.document()->catcher()->styleCatchLayer(*layer, shape.styleClass());
  return result;
}

std::shared_ptr<plat::Layer> imageLayer(SVGImageElement& image) {
  auto layer = plat::Layer::create();
  layer->setName(image.identifier());
  layer->setFrame(plat::Rect(image.x(), image.y(), image.width(), image.height()));
  // The picture is decoded on a background queue and shown from the main loop.
  std::weak_ptr<plat::Layer> weakLayer = layer;
  // The element must be owned by a shared_ptr; holding it here keeps it alive until the background
  // work ends.
  auto element = std::static_pointer_cast<SVGImageElement>(image.shared_from_this());
  plat::RunLoop* main = &plat::RunLoop::main();
  plat::GlobalQueue::get(plat::QueuePriority::Background).async([element, weakLayer, main] {
    auto picture = element->image();
    // Only the weak layer crosses back, so a layer released in the meantime is neither kept alive
    // nor updated; a null picture leaves the layer empty.
    main->post([picture, weakLayer] {
      if (auto l = weakLayer.lock(); l && picture) l->setContents(picture);
    });
  });
  return layer;
}

}  // namespace

plat::Rect SVGLayerBuilder::integral(const plat::Rect& r0) {
  // An empty rect at the origin gives the zero rect; otherwise (1.2, 3.7, 2.5, 1) becomes (1, 3,
  // 3, 2) by flooring the minimum and ceiling the maximum.
  if (r0.isEmpty() && r0.origin == plat::Point()) return plat::Rect();
  plat::Rect r = r0.standardized();
  double x = std::floor(r.minX()), y = std::floor(r.minY());
  return plat::Rect(x, y, std::ceil(r.maxX()) - x, std::ceil(r.maxY()) - y);
}

std::shared_ptr<plat::Layer> SVGLayerBuilder::autoreleasedLayer(SVGElement& element) {
  // The types are tested in this order and the first match decides; an element of no listed type
  // gets no layer.
  if (auto doc = dynamic_cast<SVGDocument*>(&element)) {
    auto layer = plat::Layer::create();
    layer->setFrame(plat::Rect(0, 0, doc->width(), doc->height()));
    return layer;
  }
  if (auto group = dynamic_cast<SVGGroupElement*>(&element)) {
    auto layer = std::make_shared<CALayerWithChildHitTest>();
    layer->setName(group->identifier());
    layer->setOpacity(group->opacity());
    return layer;
  }
  if (auto shape = dynamic_cast<SVGShapeElement*>(&element)) return shapeLayer(*shape);
  if (auto image = dynamic_cast<SVGImageElement*>(&element)) return imageLayer(*image);
  if (auto text = dynamic_cast<SVGTextElement*>(&element)) {
    auto layer = std::make_shared<SVGTextLayer>();
    layer->setName(text->identifier());
    layer->setText(text->stringValue(), text->fontFamily(), text->fontSize());
    plat::Size size = layer->textSize();
    layer->setFrame(plat::Rect(text->x(), text->y(), size.width, size.height));
    return layer;
  }
  return nullptr;
}

void SVGLayerBuilder::layoutLayer(SVGElement& element, plat::Layer& layer) {
  if (!dynamic_cast<SVGGroupElement*>(&element)) return;
  const auto& subs = layer.sublayers();
  // Seeding with the first frame keeps a zero rect at the origin out of the union; with no
  // sublayers the group frame is zero.
  plat::Rect frame = subs.empty() ? plat::Rect() : subs.front()->frame();
  for (const auto& s : subs) frame = frame.unionWith(s->frame());
  frame = integral(frame);
  layer.setFrame(frame);
  // Children move into the group's coordinates: frames (10, 10, 5, 5) and (20, 0, 5, 5) give a
  // group at (10, 0, 15, 15) and children at (0, 10) and (10, 0).
  for (const auto& s : subs) s->setFrame(integral(s->frame().offsetBy(-frame.x(), -frame.y())));
}

std::shared_ptr<plat::Layer> SVGLayerBuilder::layerWithElement(SVGElement& element) {
  auto layer = autoreleasedLayer(element);
  if (!layer || element.children().empty()) return layer;
  for (const auto& child : element.children()) {
    if (!child->isLayered()) continue;
    if (auto sub = layerWithElement(*child)) layer->addSublayer(sub);
  }
  // The document's bounds span its width and height; every other layer is fitted after its
  // children, which makes the layout bottom-up.
  if (auto doc = dynamic_cast<SVGDocument*>(&element)) layer->setBounds(plat::Rect(0, 0, doc->width(), doc->height()));
  else layoutLayer(element, *layer);
  layer->setNeedsDisplay();
  return layer;
}

std::shared_ptr<plat::Layer> SVGLayerBuilder::layerTree(SVGDocument& document) {
  // The tree is built on the first call only; later calls return the cached tree even if elements
  // have changed since.
  if (!document.cachedLayerTree()) document.setCachedLayerTree(layerWithElement(document));
  return document.cachedLayerTree();
}

std::shared_ptr<plat::Layer> SVGLayerBuilder::useFillId(SVGDocument& document, const std::string& id,
                                                        std::shared_ptr<plat::Layer> shapeLayer) {
  if (!shapeLayer) return nullptr;
  auto provider = document.fillForId(id);
  // An unknown id returns the shape layer unchanged, still with its default black fill.
  if (!provider) return shapeLayer;
  auto gradient = std::make_shared<SVGGradientLayer>();
  gradient->setColors(provider->colors(), provider->locations());
  plat::Rect b = document.bounds();
  gradient->setFrame(b);
  // Points go from document to unit coordinates: (50, 100) in bounds (0, 0, 200, 100) gives (0.25,
  // 1), and a zero size maps to 0.
  auto unit = [&](plat::Point p) {
    return plat::Point{b.width() ? (p.x - b.x()) / b.width() : 0, b.height() ? (p.y - b.y()) / b.height() : 0};
  };
  gradient->setStartPoint(unit(provider->startPoint()));
  gradient->setEndPoint(unit(provider->endPoint()));
  gradient->setMask(std::move(shapeLayer));
  return gradient;
}

std::shared_ptr<plat::Layer> SVGLayerBuilder::layerWithIdentifier(SVGDocument& document, const std::string& id) {
  return layerWithIdentifier(id, layerTree(document));
}

std::shared_ptr<plat::Layer> SVGLayerBuilder::layerWithIdentifier(const std::string& id,
                                                                  const std::shared_ptr<plat::Layer>& layer) {
  if (!layer) return nullptr;
  if (layer->name() == id) return layer;
  for (const auto& sub : layer->sublayers())
    if (auto found = layerWithIdentifier(id, sub)) return found;
  return nullptr;
}

// Builds a fresh, uncached root with no frame set, holding the layers of the document's top-level
// layered children.
std::shared_ptr<plat::Layer> SVGLayerBuilder::tiledLayer(SVGDocument& document) {
  auto layer = plat::Layer::create();
  for (const auto& child : document.children())
    if (child->isLayered())
      if (auto sub = layerWithElement(*child)) layer->addSublayer(sub);
  layer->setNeedsDisplay();
  return layer;
}

}  // namespace pose::svg
