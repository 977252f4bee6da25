#pragma once
// The libxml2 push parser with a SAX handler, shared by every XML reader of
// the pose guides (pose.cfg, the SVG reader, the small path renderer, the
// pack documents). External entities, DTD loading and network access are
// off, and no entity is substituted, so nothing outside the bytes fed in is
// ever read: a reference to anything but the predefined entities is an
// error, never an expansion. Names are reported with namespaces resolved or
// as written (`Names`). Runs on the calling thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pose/xml/XmlSaxHandler.h"

namespace pose::xml {

// The last error libxml2 reported: its line and message (line breaks trimmed).
struct XmlParseError {
  int line = 0;
  std::string message;
};

class XmlPushParser {
 public:
  enum Events : unsigned {
    None = 0,
    Characters = 1,
    CData = 2,
    UnparsedEntities = 4,
    // Whitespace that libxml2 deems ignorable arrives as characters too.
    IgnorableWhitespace = 8,
  };
  enum class Names : uint8_t {
    Namespaced,  // local names with their namespace URI
    AsWritten,   // qualified names as written, no namespace processing
  };

  XmlPushParser(XmlSaxHandler& handler, unsigned events = None, Names names = Names::Namespaced);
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

  std::optional<XmlParseError> lastError() const;

  struct Session;

 private:
  std::unique_ptr<Session> session_;
  void* ctxt_ = nullptr;  // xmlParserCtxtPtr
  bool rejected_ = false;
};

}  // namespace pose::xml
