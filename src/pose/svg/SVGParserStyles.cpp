/*
 * Declares the SVG namespace and the "style" tag as its own; each set is built once, on first
 * call.
 */
#include "pose/svg/SVGParserStyles.h"

namespace pose::svg {

const std::set<std::string>& SVGParserStyles::supportedNamespaces() const {
  static const std::set<std::string> ns{kSVGNamespaceURI};
  return ns;
}

const std::set<std::string>& SVGParserStyles::supportedTags() const {
  static const std::set<std::string> tags{"style"};
  return tags;
}

}  // namespace pose::svg
