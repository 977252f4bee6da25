/*
 * The view shares ownership of its document and holds the root layer and the id map, both filled
 * by the constructor; the getters expose them read-only.
 */
#pragma once
// Builds a document's layer tree and indexes the layers by element id.

#include <map>
#include <memory>
#include <string>

#include "platform/ui/Layer.h"

namespace pose::svg {

class SVGDocument;
class SVGElement;

class SVGDocumentView {
 public:
  static std::shared_ptr<SVGDocumentView> documentViewWithDocument(std::shared_ptr<SVGDocument> document);
  explicit SVGDocumentView(std::shared_ptr<SVGDocument> document);

  const std::shared_ptr<SVGDocument>& svg() const { return svg_; }
  const std::map<std::string, std::shared_ptr<plat::Layer>>& layersByElementId() const { return layersByElementId_; }
  const std::shared_ptr<plat::Layer>& rootLayer() const { return rootLayer_; }

  // Calling this again builds a new subtree and adds its ids to the map, replacing any entries
  // with the same id.
  std::shared_ptr<plat::Layer> layerWithElement(SVGElement& element);

 private:
  std::shared_ptr<SVGDocument> svg_;
  std::map<std::string, std::shared_ptr<plat::Layer>> layersByElementId_;
  std::shared_ptr<plat::Layer> rootLayer_;
};

}  // namespace pose::svg
