/*
 * Reads the fill, stroke, opacity and class attributes shared by the outline shapes, with blanks
 * filled from the direct parent group, and makes the display colours last. The shape classes shown
 * call parseAttributes before loading their outline.
 */
#include "pose/svg/SVGShapeElement.h"

#include "pose/svg/SVGGroupElement.h"
#include "pose/svg/SVGNumbers.h"
#include "pose/svg/SVGPattern.h"

namespace pose::svg {

namespace {

// Maps opacity 0 to 1 onto 0 to 255 by truncation, so 0.5 gives 127; negatives and NaN give 0, and
// values above 1 give 255.
uint8_t alphaByte(const std::string& text) {
  float v = svgFloatValue(text) * 255;
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

}  // namespace

float SVGShapeElement::floatAttribute(const xml::XmlAttributes& a, const char* name, float fallback) {
  auto it = a.find(name);
  return it == a.end() ? fallback : svgFloatValue(it->second);
}

void SVGShapeElement::parseAttributes(const xml::XmlAttributes& given) {
  SVGElement::parseAttributes(given);
  xml::XmlAttributes a = given;
  if (auto group = dynamic_cast<SVGGroupElement*>(parent())) a = group->fillBlanksInDictionary(given);

  if (auto it = a.find("class"); it != a.end()) styleClass_ = it->second;
  if (auto it = a.find("opacity"); it != a.end()) opacity_ = svgFloatValue(it->second);
  if (auto it = a.find("fill"); it != a.end()) {
    const std::string& v = it->second;
    if (v.rfind("none", 0) == 0) {
      fillType_ = kFillNone;
    } else if (v.rfind("url", 0) == 0) {
      // For "url(#g)" (7 bytes) the id is the single byte at index 5, "g"; six bytes or fewer give
      // an empty id.
      fillType_ = kFillGradient;
      // "url(#" ... ")"
      fillId_ = v.size() > 6 ? v.substr(5, v.size() - 6) : std::string();
    } else {
      fillColor_ = SVGParseColorString(v);
      fillType_ = kFillSolid;
    }
  }
  // stroke-width is read before stroke, so a stroke colour with no width gets width 1, and "none"
  // forces 0 whatever stroke-width said.
  if (auto it = a.find("stroke-width"); it != a.end()) strokeWidth_ = svgFloatValue(it->second);
  if (auto it = a.find("stroke"); it != a.end()) {
    if (it->second.rfind("none", 0) == 0) {
      strokeWidth_ = 0;
    } else {
      strokeColor_ = SVGParseColorString(it->second);
      if (strokeWidth_ == 0) strokeWidth_ = 1;
    }
  }
  // These alphas replace those from the colour strings, and the display colours below are made
  // after them so they carry them.
  if (auto it = a.find("stroke-opacity"); it != a.end()) strokeColor_.a = alphaByte(it->second);
  if (auto it = a.find("fill-opacity"); it != a.end()) fillColor_.a = alphaByte(it->second);
  if (strokeWidth_ != 0) strokeCG_ = SVGColorToCGColor(strokeColor_);
  if (fillType_ == kFillSolid) fillCG_ = SVGColorToCGColor(fillColor_);
}

void SVGShapeElement::loadPath(const SVGPath* path) { path_ = path ? *path : SVGPath(); }

void SVGShapeElement::setFillColor(SVGColor c) {
  fillColor_ = c;
  fillType_ = kFillSolid;
  fillCG_ = SVGColorToCGColor(c);
}

}  // namespace pose::svg
