#pragma once
// The extension for the root and the drawable elements ("g", the shapes,
// "image", "title", "description", "defs"). It merges class rules and
// "style" declarations into the attributes and collects the document's
// groups, which it hands over when the root element ends.

#include <map>
#include <vector>

#include "pose/svg/SVGParserExtension.h"

namespace pose::svg {

class SVGGroupElement;

class SVGParserSVG : public SVGParserExtension {
 public:
  const std::set<std::string>& supportedNamespaces() const override;
  const std::set<std::string>& supportedTags() const override;
  std::shared_ptr<SVGElement> handleStartElement(const std::string& tag, SVGDocument& document,
                                                 const std::string* xmlns, xml::XmlAttributes& attributes,
                                                 SVGElement* parentObject) override;
  void addChildObject(const std::shared_ptr<SVGElement>& child, SVGElement* parent, SVGDocument& document) override;
  void parseContent(const std::string& content, SVGElement& item) override;
  bool createdItemShouldStoreContent(const SVGElement& item) const override;

 private:
  std::vector<std::shared_ptr<SVGGroupElement>> anonymousGraphicsGroups_;
  std::map<std::string, std::shared_ptr<SVGGroupElement>> graphicsGroups_;
};

}  // namespace pose::svg
