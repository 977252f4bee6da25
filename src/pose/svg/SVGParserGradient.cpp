/*
 * Builds gradient and stop elements while the SVG is read. A gradient gets its parent, parses its
 * attributes, is passed to the document as a fill under its identifier and becomes the current
 * gradient. A stop parses its own attributes and is appended to that current gradient, so stops
 * must come after their gradient's start tag.
 */
#include "pose/svg/SVGParserGradient.h"

#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGGradientElement.h"
#include "pose/svg/SVGGradientStop.h"

namespace pose::svg {

const std::set<std::string>& SVGParserGradient::supportedTags() const {
  static const std::set<std::string> tags{"linearGradient", "radialGradient", "stop"};
  return tags;
}

std::shared_ptr<SVGElement> SVGParserGradient::handleStartElement(const std::string& tag, SVGDocument& document,
                                                                  const std::string*, xml::XmlAttributes& attributes,
                                                                  SVGElement* parentObject) {
  // This is a substring match, so both "linearGradient" and "radialGradient" take this branch and
  // "stop" cannot.
  if (tag.find("Gradient") != std::string::npos) {
    auto gradient = std::make_shared<SVGGradientElement>(&document, tag);
    gradient->setParent(parentObject);
    currentElement_ = gradient;
    gradient->parseAttributes(attributes);
    document.setFill(gradient, gradient->identifier());
    return gradient;
  }
  if (tag == "stop") {
    auto stop = std::make_shared<SVGGradientStop>(&document, tag);
    stop->setParent(parentObject);
    stop->parseAttributes(attributes);
    // If no gradient has been read yet, or it has been released, the stop is still returned but
    // joins nothing.
    if (auto current = currentElement_.lock()) current->addStop(stop);
    return stop;
  }
  return nullptr;
}

}  // namespace pose::svg
