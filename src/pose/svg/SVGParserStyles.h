#pragma once
// Claims "style" elements and makes nothing of them: style sheets reach the
// document through their CDATA sections instead.

#include "pose/svg/SVGParserExtension.h"

namespace pose::svg {

class SVGParserStyles : public SVGParserExtension {
 public:
  const std::set<std::string>& supportedNamespaces() const override;
  const std::set<std::string>& supportedTags() const override;
  std::shared_ptr<SVGElement> handleStartElement(const std::string&, SVGDocument&, const std::string*, xml::XmlAttributes&,
                                                 SVGElement*) override {
    return nullptr;
  }
  void addChildObject(const std::shared_ptr<SVGElement>&, SVGElement*, SVGDocument&) override {}
  void parseContent(const std::string&, SVGElement&) override {}
  bool createdItemShouldStoreContent(const SVGElement&) const override { return false; }
};

}  // namespace pose::svg
