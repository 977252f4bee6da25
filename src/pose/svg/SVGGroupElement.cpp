/*
 * Splits a group's attributes into its opacity and everything else, which later fills in keys
 * missing from a child's attribute dictionary.
 */
#include "pose/svg/SVGGroupElement.h"

#include "pose/svg/SVGNumbers.h"

namespace pose::svg {

void SVGGroupElement::parseAttributes(const xml::XmlAttributes& attributes) {
  SVGElement::parseAttributes(attributes);
  xml::XmlAttributes kept;
  for (const auto& [k, v] : attributes) {
    if (k == "opacity") opacity_ = svgFloatValue(v);
    else kept[k] = v;
  }
  if (!kept.empty()) attributes_ = std::move(kept);
}

xml::XmlAttributes SVGGroupElement::fillBlanksInDictionary(const xml::XmlAttributes& dictionary) const {
  if (!attributes_) return dictionary;
  return dictionaryByMergingDictionary(*attributes_, dictionary);
}

xml::XmlAttributes SVGGroupElement::dictionaryByMergingDictionary(const xml::XmlAttributes& base, const xml::XmlAttributes& overrides) {
  xml::XmlAttributes out = base;
  // Override keys replace base keys: base {fill: red, stroke: blue} with overrides {fill: green}
  // gives {fill: green, stroke: blue}.
  for (const auto& [k, v] : overrides) out[k] = v;
  return out;
}

}  // namespace pose::svg
