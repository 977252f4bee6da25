/*
 * Implements the base element: the constructor keeps the document pointer and tag name, addChild
 * appends in call order, parseAttributes reads only "id", parseContent replaces the text, and
 * description formats all of these for logging.
 */
#include "pose/svg/SVGElement.h"

#include "platform/core/Format.h"

namespace pose::svg {

SVGElement::SVGElement(SVGDocument* document, std::string localName)
    : document_(document), localName_(std::move(localName)) {}

SVGElement::~SVGElement() = default;

void SVGElement::addChild(std::shared_ptr<SVGElement> child) { children_.push_back(std::move(child)); }

void SVGElement::parseAttributes(const xml::XmlAttributes& attributes) {
  // An absent "id" leaves any identifier already set unchanged.
  if (auto it = attributes.find("id"); it != attributes.end()) identifier_ = it->second;
}

void SVGElement::parseContent(const std::string& content) { stringValue_ = content; }

std::string SVGElement::description() const {
  return plat::format("<%@ %p | id=%@ | localName=%@ | stringValue=%@ | children=%d>", std::string("SVGElement"),
                      static_cast<const void*>(this), identifier_, localName_, stringValue_,
                      static_cast<int>(children_.size()));
}

}  // namespace pose::svg
