#pragma once
// The root of a parsed SVG file: root attributes (size, version, viewBox),
// class styles, gradients by id, the group tables, and the walk over the
// drawable elements. Loaded from a bundle name, a file or bytes; each
// loader returns null when the file is missing or cannot be parsed.
// Image references of the file resolve only inside the file's own folder.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/gfx/Geometry.h"
#include "pose/svg/SVGElement.h"
#include "pose/svg/SVGImageStore.h"

namespace plat {
class Layer;
}

namespace pose::svg {

class SVGGradientElement;
class SVGGroupElement;
class SVGDefsElement;
class SVGStyleCatcher;

class SVGDocument : public SVGElement {
 public:
  // An empty 100 x 100 document; the factories below fill one.
  SVGDocument();

  // A bundle resource; a name without extension is looked up as ".svg".
  static std::shared_ptr<SVGDocument> documentNamed(const std::string& name);
  static std::shared_ptr<SVGDocument> documentWithContentsOfFile(const std::string& path);
  // An empty document of the frame's size; nothing is parsed.
  static std::shared_ptr<SVGDocument> documentWithFrame(const plat::Rect& frame);
  // Parses bytes; image references resolve inside `baseFolder` (none when empty).
  static std::shared_ptr<SVGDocument> documentWithData(std::string_view bytes, const std::string& baseFolder = "");

  // Reads the file at `path` into this document; a failure carries the
  // parser's reason.
  plat::Result<void> readFileAtPath(const std::string& path);
  // The same, with `error` (if given) receiving the error libxml2 reported.
  bool parseFileAtPath(const std::string& path, plat::Error* error = nullptr);

  void parseAttributes(const xml::XmlAttributes& attributes) override;
  bool isLayered() const override { return true; }

  float width() const { return width_; }
  float height() const { return height_; }
  const std::string& version() const { return version_; }
  void setVersion(std::string v) { version_ = std::move(v); }
  // Zero when the file gives no complete viewBox.
  const plat::Rect& viewBoxFrame() const { return viewBoxFrame_; }
  plat::Rect bounds() const { return plat::Rect(0, 0, width_, height_); }
  // From direct children only.
  std::string title() const;
  std::string desc() const;
  std::shared_ptr<SVGDefsElement> defs() const;

  // CSS class rules.
  void setStyle(const xml::XmlAttributes* style, const std::string& className);
  const xml::XmlAttributes* styleForElement(const SVGElement* element, const std::string& className) const;
  std::string currentFillForClassName(const std::string& className) const;

  // Gradients that shapes name in "fill: url(#id)".
  void setFill(const std::shared_ptr<SVGGradientElement>& provider, const std::string& id);
  std::shared_ptr<SVGGradientElement> fillForId(const std::string& id) const;

  template <typename T>
  std::shared_ptr<T> findFirstElementOfClass() const {
    for (const auto& c : children())
      if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
    return nullptr;
  }

  // Pre-order walk over the drawable elements; a non-drawable element is
  // skipped with everything below it.
  void applyAggregator(const std::function<void(SVGElement&)>& block);
  static void applyAggregator(const std::function<void(SVGElement&)>& block, SVGElement& element);

  const std::map<std::string, std::shared_ptr<SVGGroupElement>>& graphicsGroups() const { return graphicsGroups_; }
  const std::vector<std::shared_ptr<SVGGroupElement>>& anonymousGraphicsGroups() const {
    return anonymousGraphicsGroups_;
  }
  void setGraphicsGroups(std::map<std::string, std::shared_ptr<SVGGroupElement>> named,
                         std::vector<std::shared_ptr<SVGGroupElement>> anonymous);

  // The layer tree the views build from the document, kept with it
  // (made by SVGLayerBuilder::layerTree; main thread).
  const std::shared_ptr<plat::Layer>& cachedLayerTree() const { return layerTree_; }
  void setCachedLayerTree(std::shared_ptr<plat::Layer> tree) { layerTree_ = std::move(tree); }
  bool hasLayer() const { return layerTree_ != nullptr; }
  // Not owned.
  SVGStyleCatcher* catcher() const { return catcher_; }
  void setCatcher(SVGStyleCatcher* c) { catcher_ = c; }

  // The folder whose files image references may name; empty for none.
  const std::string& baseFolder() const { return baseFolder_; }
  void setBaseFolder(std::string f) { baseFolder_ = std::move(f); }
  // The pictures the document's images name, one copy per file.
  SVGImageStore& imageStore() { return imageStore_; }

 private:
  bool parseBytes(std::string_view bytes);
  float width_ = 100, height_ = 100;
  std::string version_;
  plat::Rect viewBoxFrame_;
  std::map<std::string, std::shared_ptr<SVGGradientElement>> fillLayersByUrlId_;
  std::map<std::string, xml::XmlAttributes> styleByClassName_;
  std::map<std::string, std::shared_ptr<SVGGroupElement>> graphicsGroups_;
  std::vector<std::shared_ptr<SVGGroupElement>> anonymousGraphicsGroups_;
  std::string baseFolder_;
  SVGImageStore imageStore_;
  std::shared_ptr<plat::Layer> layerTree_;
  SVGStyleCatcher* catcher_ = nullptr;
};

}  // namespace pose::svg
