#include "pose/packs/PackXmlReader.h"

#include "platform/core/Format.h"
#include "pose/xml/XmlPushParser.h"

namespace pose {

namespace {

// Hands the shared parser's events to a pack handler: names as written,
// attribute values as strings, CDATA sections dropped (they are not
// character data to these readers) and errors kept quiet (the caller reads
// the last one after the parse).
class PackEvents : public xml::XmlSaxHandler {
 public:
  explicit PackEvents(PackXmlReader::Handler& handler) : handler_(handler) {}
  void startDocument() override { handler_.startDocument(); }
  void startElement(const std::string& name, const std::string*, xml::XmlAttributes& attributes) override {
    plat::Dictionary values;
    for (auto& [key, value] : attributes) values[key] = value;
    handler_.startElement(name, values);
  }
  void endElement(const std::string& name) override { handler_.endElement(name); }
  void characters(std::string_view text) override { handler_.foundCharacters(std::string(text)); }
  void cdataBlock(std::string_view) override {}
  void structuredError(const plat::Error&, int) override {}

 private:
  PackXmlReader::Handler& handler_;
};

plat::Error packDocumentError(long code, const std::string& description) {
  return plat::Error::withDescription("VXPackDocumentErrorDomain", code, description);
}

}  // namespace

plat::Result<void> PackXmlReader::parse(std::string_view bytes, Handler& handler) {
  if (bytes.size() > kMaxDocumentBytes) return packDocumentError(1, "The pack document is too large.");
  PackEvents events(handler);
  xml::XmlPushParser parser(
      events, xml::XmlPushParser::Characters | xml::XmlPushParser::IgnorableWhitespace | xml::XmlPushParser::CData,
      xml::XmlPushParser::Names::AsWritten);
  if (!parser.valid()) return packDocumentError(2, "The pack document reader could not start.");
  bool fed = parser.feed(bytes);
  if (fed && parser.finish()) return {};
  auto error = parser.lastError();
  if (!error) return packDocumentError(3, "The pack document is not well-formed.");
  return packDocumentError(3, plat::format("Line %d: %@", error->line, error->message));
}

}  // namespace pose
