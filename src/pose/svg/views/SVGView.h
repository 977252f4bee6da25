#pragma once
// A view showing one document's layer tree; the camera shows a pose's
// vector layer with it. Main thread.

#include <memory>

#include "platform/ui/View.h"

namespace pose::svg {

class SVGDocument;

class SVGView : public plat::View {
 public:
  // Frame (0, 0, document width, document height), showing the document.
  explicit SVGView(std::shared_ptr<SVGDocument> document);
  // The layer's frame; the layer is added as it is, the document kept without building its tree.
  SVGView(const std::shared_ptr<plat::Layer>& layer, std::shared_ptr<SVGDocument> document);
  ~SVGView() override;

  const std::shared_ptr<SVGDocument>& document() const { return document_; }
  // Replaces every sublayer with the new document's tree; null leaves the view empty.
  void setDocument(std::shared_ptr<SVGDocument> document);
  void swapLayer(const std::shared_ptr<plat::Layer>& layer, std::shared_ptr<SVGDocument> document);
  void removeLayers();
  void addSublayerFromDocument(SVGDocument& document);

 protected:
  SVGView(const plat::Rect& frame);

 private:
  std::shared_ptr<SVGDocument> document_;
};

}  // namespace pose::svg
