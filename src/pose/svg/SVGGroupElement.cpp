#include "pose/svg/SVGGroupElement.h"

#include "pose/svg/SVGNumbers.h"

namespace pose::svg {

void SVGGroupElement::parseAttributes(const XmlAttributes& attributes) {
  SVGElement::parseAttributes(attributes);
  XmlAttributes kept;
  for (const auto& [k, v] : attributes) {
    if (k == "opacity") opacity_ = svgFloatValue(v);
    else kept[k] = v;
  }
  if (!kept.empty()) attributes_ = std::move(kept);
}

XmlAttributes SVGGroupElement::fillBlanksInDictionary(const XmlAttributes& dictionary) const {
  if (!attributes_) return dictionary;
  return dictionaryByMergingDictionary(*attributes_, dictionary);
}

XmlAttributes SVGGroupElement::dictionaryByMergingDictionary(const XmlAttributes& base, const XmlAttributes& overrides) {
  XmlAttributes out = base;
  for (const auto& [k, v] : overrides) out[k] = v;
  return out;
}

}  // namespace pose::svg
