/*
 * Turns SVG start tags into elements and links them into a tree. A tag is looked up in a fixed
 * table of factories, and an unknown tag becomes a plain SVGElement that keeps its name. "svg"
 * parses its attributes onto the document and yields the document itself. Before an element parses
 * its attributes, the class rule and then the "style" declarations are copied over them.
 * addChildObject attaches each child to its parent and gathers "g" groups, which reach the
 * document only when the root element itself is reported without a parent.
 */
#include "pose/svg/SVGParserSVG.h"

#include <functional>
#include <map>

#include "pose/svg/SVGCircleElement.h"
#include "pose/svg/SVGDefsElement.h"
#include "pose/svg/SVGDescriptionElement.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGEllipseElement.h"
#include "pose/svg/SVGGroupElement.h"
#include "pose/svg/SVGImageElement.h"
#include "pose/svg/SVGLineElement.h"
#include "pose/svg/SVGParser.h"
#include "pose/svg/SVGPathElement.h"
#include "pose/svg/SVGPolygonElement.h"
#include "pose/svg/SVGPolylineElement.h"
#include "pose/svg/SVGRectElement.h"
#include "pose/svg/SVGTitleElement.h"

namespace pose::svg {

namespace {

using Maker = std::function<std::shared_ptr<SVGElement>(SVGDocument*, const std::string&)>;

template <typename T>
Maker maker() {
  // Each factory makes a T from the document and the tag name, so all table entries share one
  // signature.
  return [](SVGDocument* d, const std::string& tag) { return std::make_shared<T>(d, tag); };
}

const std::map<std::string, Maker>& tagTable() {
  // Built once, on first use; its keys also make up supportedTags.
  static const std::map<std::string, Maker> table = {
      {"circle", maker<SVGCircleElement>()},   {"defs", maker<SVGDefsElement>()},
      {"description", maker<SVGDescriptionElement>()}, {"ellipse", maker<SVGEllipseElement>()},
      {"g", maker<SVGGroupElement>()},         {"image", maker<SVGImageElement>()},
      {"line", maker<SVGLineElement>()},       {"path", maker<SVGPathElement>()},
      {"polygon", maker<SVGPolygonElement>()}, {"polyline", maker<SVGPolylineElement>()},
      {"rect", maker<SVGRectElement>()},       {"title", maker<SVGTitleElement>()},
  };
  return table;
}

}  // namespace

const std::set<std::string>& SVGParserSVG::supportedNamespaces() const {
  static const std::set<std::string> ns{kSVGNamespaceURI};
  return ns;
}

const std::set<std::string>& SVGParserSVG::supportedTags() const {
  static const std::set<std::string> tags = [] {
    std::set<std::string> t{"svg"};
    for (const auto& [k, v] : tagTable()) t.insert(k);
    return t;
  }();
  return tags;
}

std::shared_ptr<SVGElement> SVGParserSVG::handleStartElement(const std::string& tag, SVGDocument& document,
                                                             const std::string*, xml::XmlAttributes& attributes,
                                                             SVGElement* parentObject) {
  if (tag == "svg") {
    document.parseAttributes(attributes);
    // The document stands in for the root element. shared_from_this requires the document to be
    // owned by a shared_ptr already.
    return std::static_pointer_cast<SVGElement>(document.shared_from_this());
  }
  auto it = tagTable().find(tag);
  std::shared_ptr<SVGElement> element =
      it == tagTable().end() ? std::make_shared<SVGElement>(&document, tag) : it->second(&document, tag);
  element->setParent(parentObject);
  // A "style" declaration beats a class rule, which beats a plain attribute.
  if (auto cls = attributes.find("class"); cls != attributes.end()) {
    // Each later copy overwrites the key. Example: fill="red" on the element, fill="blue" in the
    // class rule and "fill:green" in style end as green.
    if (const xml::XmlAttributes* style = document.styleForElement(element.get(), cls->second))
      for (const auto& [k, v] : *style) attributes[k] = v;
  }
  if (auto st = attributes.find("style"); st != attributes.end()) {
    xml::XmlAttributes declarations = SVGParser::NSDictionaryFromCSSAttributes(st->second);
    // The raw "style" text is removed so that parseAttributes sees only the split declarations.
    attributes.erase(st);
    for (const auto& [k, v] : declarations) attributes[k] = v;
  }
  element->parseAttributes(attributes);
  return element;
}

void SVGParserSVG::addChildObject(const std::shared_ptr<SVGElement>& child, SVGElement* parent,
                                  SVGDocument& document) {
  if (!parent) {
    // An element inside one that no extension took is attached nowhere; only
    // the end of the root hands the groups over (an earlier hand-over would
    // leave the document with the tables emptied).
    if (child.get() != &document) return;
    document.setGraphicsGroups(std::move(graphicsGroups_), std::move(anonymousGraphicsGroups_));
    // Cleared after the move because moved-from containers are left valid but unspecified; this
    // makes the next document start with empty tables.
    graphicsGroups_.clear();
    anonymousGraphicsGroups_.clear();
    return;
  }
  // A nested <svg> is the document itself: it never becomes its own child.
  if (child.get() == parent || child.get() == &document) return;
  parent->addChild(child);
  if (child->localName() == "g") {
    auto group = std::dynamic_pointer_cast<SVGGroupElement>(child);
    if (!group) return;
    // Groups with an identifier are keyed by it, and a later group with the same identifier
    // replaces the earlier one. Groups without an identifier are kept in reading order.
    if (!group->identifier().empty()) graphicsGroups_[group->identifier()] = group;
    else anonymousGraphicsGroups_.push_back(group);
  }
}

void SVGParserSVG::parseContent(const std::string& content, SVGElement& item) { item.parseContent(content); }

bool SVGParserSVG::createdItemShouldStoreContent(const SVGElement& item) const { return item.shouldStoreContent(); }

}  // namespace pose::svg
