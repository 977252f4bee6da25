/*
 * Reads only the text position; "x" or "y" keeps its previous value, 0 at first, when absent.
 */
#include "pose/svg/SVGTextElement.h"

#include "pose/svg/SVGNumbers.h"

namespace pose::svg {

void SVGTextElement::parseAttributes(const xml::XmlAttributes& a) {
  SVGElement::parseAttributes(a);
  if (auto it = a.find("x"); it != a.end()) x_ = svgFloatValue(it->second);
  if (auto it = a.find("y"); it != a.end()) y_ = svgFloatValue(it->second);
}

}  // namespace pose::svg
