#pragma once
// The receiver of XmlPushParser's events. Runs on the parsing thread.

#include <map>
#include <string>
#include <string_view>

#include "platform/core/Error.h"

namespace pose::xml {

// Attributes by name (with namespaces on, the local name: prefix dropped); a
// repeated name keeps the last value.
using XmlAttributes = std::map<std::string, std::string>;

class XmlSaxHandler {
 public:
  virtual ~XmlSaxHandler() = default;
  virtual void startDocument() {}
  // With namespaces on, `name` is the local name and `nsURI` the namespace
  // (null for none); with namespaces off, `name` is the name as written and
  // `nsURI` is always null.
  virtual void startElement(const std::string& name, const std::string* nsURI, XmlAttributes& attributes) = 0;
  virtual void endElement(const std::string& name) = 0;
  // Delivered only when the parser was made with `Characters`; text broken
  // by an entity or character reference arrives in several pieces.
  virtual void characters(std::string_view text) { (void)text; }
  // Delivered only when the parser was made with `CData`.
  virtual void cdataBlock(std::string_view text) { (void)text; }
  // An error or warning reported by libxml2. `level` is 1 warning, 2 error, 3 fatal.
  // The default logs "Error: parser reports: %@" / "Warning: parser reports: %@".
  virtual void structuredError(const plat::Error& error, int level);
};

}  // namespace pose::xml
