#pragma once
// The base of every element of the SVG reader's document tree: children in
// document order, the owning document (not owned), tag name, text content
// and "id". The document owns the whole tree; parents are plain pointers
// into it. One thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "pose/xml/XmlPushParser.h"

namespace pose::svg {

class SVGDocument;

class SVGElement : public std::enable_shared_from_this<SVGElement> {
 public:
  SVGElement(SVGDocument* document, std::string localName);
  virtual ~SVGElement();
  SVGElement(const SVGElement&) = delete;
  SVGElement& operator=(const SVGElement&) = delete;

  void addChild(std::shared_ptr<SVGElement> child);
  // Reads "id"; subclasses read their own attributes after this.
  virtual void parseAttributes(const xml::XmlAttributes& attributes);
  virtual void parseContent(const std::string& content);
  virtual std::string description() const;
  // Whether the parser collects the element's character data.
  virtual bool shouldStoreContent() const { return false; }
  // Whether the element draws (adopts SVGLayeredElement): only those take part in
  // the layer tree and in drawing, together with what lies below them.
  virtual bool isLayered() const { return false; }

  const std::vector<std::shared_ptr<SVGElement>>& children() const { return children_; }
  SVGDocument* document() const { return document_; }
  const std::string& localName() const { return localName_; }
  const std::string& stringValue() const { return stringValue_; }
  void setStringValue(std::string v) { stringValue_ = std::move(v); }
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string id) { identifier_ = std::move(id); }
  SVGElement* parent() const { return parent_; }
  void setParent(SVGElement* p) { parent_ = p; }

 protected:
  SVGDocument* document_;

 private:
  std::vector<std::shared_ptr<SVGElement>> children_;
  std::string localName_;
  std::string stringValue_;
  std::string identifier_;
  SVGElement* parent_ = nullptr;
};

}  // namespace pose::svg
