#pragma once
// A parser extension makes the element for the tags it claims and links
// finished elements into their parents. SVGParser asks its extensions in
// order for every start tag.

#include <memory>
#include <set>
#include <string>

#include "pose/xml/XmlPushParser.h"

namespace pose::svg {

class SVGDocument;
class SVGElement;

inline constexpr const char* kSVGNamespaceURI = "http://www.w3.org/2000/svg";

class SVGParserExtension {
 public:
  virtual ~SVGParserExtension() = default;
  virtual const std::set<std::string>& supportedNamespaces() const = 0;
  virtual const std::set<std::string>& supportedTags() const = 0;
  // The element for a start tag, or null to decline. `parentObject` is the
  // element of the enclosing tag, null when none was made for it.
  virtual std::shared_ptr<SVGElement> handleStartElement(const std::string& tag, SVGDocument& document,
                                                         const std::string* xmlns, xml::XmlAttributes& attributes,
                                                         SVGElement* parentObject) = 0;
  virtual void addChildObject(const std::shared_ptr<SVGElement>& child, SVGElement* parent,
                              SVGDocument& document) = 0;
  virtual void parseContent(const std::string& content, SVGElement& item) = 0;
  virtual bool createdItemShouldStoreContent(const SVGElement& item) const = 0;
};

}  // namespace pose::svg
