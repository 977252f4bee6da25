#pragma once
// SVGParser fills an SVGDocument from an SVG file (or bytes): the text goes
// in 10240-byte chunks to libxml2's push parser; each start tag goes to the
// first extension that claims its tag and namespace; CDATA sections are
// read as style sheets. A document that is malformed or cut short is a
// failed parse. Runs on the calling thread.

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "pose/svg/SVGParserExtension.h"
#include "pose/xml/XmlPushParser.h"

namespace pose::svg {

class SVGDocument;
class SVGElement;

// The domain of failures the parser names itself; libxml2's errors keep theirs.
inline constexpr const char* kSVGParserErrorDomain = "SVGParserErrorDomain";

class SVGParser : private xml::XmlSaxHandler {
 public:
  static constexpr size_t kChunkSize = 10240;

  // `document` is not owned and must be held by a shared_ptr.
  SVGParser(std::string path, SVGDocument* document);
  ~SVGParser() override;

  // SVGParserSVG, SVGParserGradient, SVGParserStyles, in that order.
  static std::vector<std::shared_ptr<SVGParserExtension>> generalExtensions();
  void setParserExtensions(std::vector<std::shared_ptr<SVGParserExtension>> extensions);
  const std::vector<std::shared_ptr<SVGParserExtension>>& parserExtensions() const { return extensions_; }

  // Parses the file at `path`. A failure carries the last error libxml2
  // reported, or says that the file could not be read.
  plat::Result<void> read();
  // Parses `bytes` as the whole document.
  plat::Result<void> readData(std::string_view bytes);
  // The same, with `error` (if given) receiving the last error libxml2 reported.
  bool parse(plat::Error* error = nullptr);
  bool parseData(std::string_view bytes, plat::Error* error = nullptr);

  // The declarations of a "style" attribute or a rule body: names and values
  // with blanks removed, each at most 255 bytes.
  static xml::XmlAttributes NSDictionaryFromCSSAttributes(std::string_view text);
  // A style sheet: ".class { declarations }" rules by class name.
  static std::map<std::string, xml::XmlAttributes> NSDictionaryFromCDataCSSStyles(std::string_view text);
  void addStylesToDocument(const std::map<std::string, xml::XmlAttributes>& styles);

 private:
  struct StackItem {
    std::shared_ptr<SVGElement> item;
    SVGParserExtension* extension = nullptr;
  };

  void startElement(const std::string& localName, const std::string* nsURI, xml::XmlAttributes& attributes) override;
  void endElement(const std::string& localName) override;
  void characters(std::string_view text) override;
  void cdataBlock(std::string_view text) override;
  void structuredError(const plat::Error& error, int level) override;
  plat::Result<void> run(const std::function<bool(xml::XmlPushParser&)>& feed);
  bool forward(const plat::Result<void>& result, plat::Error* error) const;

  std::vector<std::shared_ptr<SVGParserExtension>> extensions_;
  std::string path_;
  SVGDocument* document_;
  std::string storedChars_;
  std::vector<StackItem> elementStack_;
  bool failed_ = false;
  std::optional<plat::Error> errorForCurrentParse_;
  bool storingChars_ = false;
};

}  // namespace pose::svg
