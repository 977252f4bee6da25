#pragma once
// The libxml2 push parser with a SAX2 handler, shared by every XML reader of
// the pose guides (pose.cfg, the SVG reader, the small path renderer).
// Namespaces are on; external entities, DTD loading and network access are
// off, and entity declarations are not kept, so nothing outside the bytes
// fed in is ever read. Runs on the calling thread.

#include <map>
#include <string>
#include <string_view>

#include "platform/core/Error.h"

namespace pose::svg {

// Attributes by local name (prefix dropped); a repeated name keeps the last value.
using XmlAttributes = std::map<std::string, std::string>;

class XmlSaxHandler {
 public:
  virtual ~XmlSaxHandler() = default;
  // `nsURI` is null for an element without namespace.
  virtual void startElement(const std::string& localName, const std::string* nsURI, XmlAttributes& attributes) = 0;
  virtual void endElement(const std::string& localName) = 0;
  // Delivered only when the parser was made with `Events::Characters`.
  virtual void characters(std::string_view text) { (void)text; }
  // Delivered only when the parser was made with `Events::CData`.
  virtual void cdataBlock(std::string_view text) { (void)text; }
  // An error or warning reported by libxml2. `level` is 1 warning, 2 error, 3 fatal.
  // The default logs "Error: parser reports: %@" / "Warning: parser reports: %@".
  virtual void structuredError(const plat::Error& error, int level);
};

class XmlPushParser {
 public:
  enum Events : unsigned { None = 0, Characters = 1, CData = 2, UnparsedEntities = 4 };

  XmlPushParser(XmlSaxHandler& handler, unsigned events = None);
  ~XmlPushParser();
  XmlPushParser(const XmlPushParser&) = delete;
  XmlPushParser& operator=(const XmlPushParser&) = delete;

  // False when libxml2 could not make a parser context.
  bool valid() const { return ctxt_ != nullptr; }
  // Feeds one chunk; false when libxml2 rejected it (the document is then
  // not well-formed and later chunks are refused too).
  [[nodiscard]] bool feed(std::string_view chunk);
  // Ends the document; false when it was incomplete or malformed.
  [[nodiscard]] bool finish();

  // Feeds `bytes` in chunks of `chunkSize` and ends the document; logs
  // "An error occured while parsing the current XML chunk" for a rejected
  // chunk. True when the whole document was accepted.
  [[nodiscard]] bool parseAll(std::string_view bytes, size_t chunkSize);

 private:
  void* ctxt_ = nullptr;  // xmlParserCtxtPtr
  bool rejected_ = false;
};

}  // namespace pose::svg
