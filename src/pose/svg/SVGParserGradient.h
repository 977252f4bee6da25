#pragma once
// The extension for "linearGradient", "radialGradient" and "stop": a
// gradient with an id is registered with the document; a stop joins the
// gradient read last.

#include "pose/svg/SVGParserSVG.h"

namespace pose::svg {

class SVGGradientElement;

class SVGParserGradient : public SVGParserSVG {
 public:
  const std::set<std::string>& supportedTags() const override;
  std::shared_ptr<SVGElement> handleStartElement(const std::string& tag, SVGDocument& document,
                                                 const std::string* xmlns, xml::XmlAttributes& attributes,
                                                 SVGElement* parentObject) override;

 private:
  std::weak_ptr<SVGGradientElement> currentElement_;
};

}  // namespace pose::svg
