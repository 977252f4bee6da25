#pragma once
// "g": a group whose attributes (all but "opacity") fill in what its direct
// child shapes leave unset, drawn with its own opacity.

#include <optional>

#include "pose/svg/SVGElement.h"

namespace pose::svg {

class SVGGroupElement : public SVGElement {
 public:
  using SVGElement::SVGElement;

  void parseAttributes(const xml::XmlAttributes& attributes) override;
  bool isLayered() const override { return true; }

  // Null when the group has no attribute besides "opacity".
  const std::optional<xml::XmlAttributes>& attributes() const { return attributes_; }
  float opacity() const { return opacity_; }

  // `dictionary` completed with the group's attributes (its own values win).
  xml::XmlAttributes fillBlanksInDictionary(const xml::XmlAttributes& dictionary) const;
  static xml::XmlAttributes dictionaryByMergingDictionary(const xml::XmlAttributes& base, const xml::XmlAttributes& overrides);

 private:
  std::optional<xml::XmlAttributes> attributes_;
  float opacity_ = 1;
};

}  // namespace pose::svg
