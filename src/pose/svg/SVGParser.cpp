/*
 * Drives a SAX parse of an SVG file or buffer into an SVGDocument. read and readData each give run
 * a feeder that pushes 10240-byte chunks, and run turns the push parser's outcome into a Result.
 * Each start tag goes to the first extension claiming its tag and namespace. The element it makes
 * stays on a stack until its end tag, when it is linked to the enclosing element. Text is kept
 * only for elements that ask for it, and CDATA is read as CSS into the document's styles.
 */
#include "pose/svg/SVGParser.h"

#include <cstdio>
#include <functional>

#include "platform/core/Log.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGElement.h"
#include "pose/svg/SVGParserGradient.h"
#include "pose/svg/SVGParserSVG.h"
#include "pose/svg/SVGParserStyles.h"

namespace pose::svg {

namespace {

plat::Error svgParseError(const std::string& description) {
  return plat::Error::withDescription(kSVGParserErrorDomain, 1, description);
}

}  // namespace

SVGParser::SVGParser(std::string path, SVGDocument* document) : path_(std::move(path)), document_(document) {}

SVGParser::~SVGParser() = default;

std::vector<std::shared_ptr<SVGParserExtension>> SVGParser::generalExtensions() {
  return {std::make_shared<SVGParserSVG>(), std::make_shared<SVGParserGradient>(),
          std::make_shared<SVGParserStyles>()};
}

void SVGParser::setParserExtensions(std::vector<std::shared_ptr<SVGParserExtension>> extensions) {
  extensions_ = std::move(extensions);
}

plat::Result<void> SVGParser::run(const std::function<bool(xml::XmlPushParser&)>& feed) {
  // State from an earlier parse is cleared so one parser object can run again.
  failed_ = false;
  errorForCurrentParse_.reset();
  xml::XmlPushParser parser(*this, xml::XmlPushParser::Characters | xml::XmlPushParser::CData |
                                       xml::XmlPushParser::UnparsedEntities);
  if (!parser.valid()) {
    plat::logf("[%@] - %s File not found!", std::string("SVGParser"), path_.c_str());
    return svgParseError("SVGParser: the XML reader could not start");
  }
  if (!feed(parser)) {
    failed_ = true;
    plat::Log::write("An error occured while parsing the current XML chunk");
  } else if (!parser.finish()) {
    // The end of the document counts: one cut short has failed.
    failed_ = true;
  }
  if (!failed_) return {};
  // A libxml2 error of level 2 or more, kept by structuredError, is preferred over the generic
  // message.
  return errorForCurrentParse_ ? *errorForCurrentParse_ : svgParseError("SVGParser: the document is not well-formed");
}

// What the error-pointer forms always handed on: libxml2's own last error.
bool SVGParser::forward(const plat::Result<void>& result, plat::Error* error) const {
  // Only a recorded libxml2 error is copied; a failure without one, such as an unopenable file,
  // leaves `error` untouched yet still returns false.
  if (error && errorForCurrentParse_) *error = *errorForCurrentParse_;
  return result.ok();
}

bool SVGParser::parse(plat::Error* error) { return forward(read(), error); }

bool SVGParser::parseData(std::string_view bytes, plat::Error* error) { return forward(readData(bytes), error); }

plat::Result<void> SVGParser::read() {
  FILE* f = std::fopen(path_.c_str(), "rbe");
  if (!f) {
    // Clearing here keeps forward from reporting the previous parse's error for this failure.
    errorForCurrentParse_.reset();
    return svgParseError("SVGParser: cannot open " + path_);
  }
  auto result = run(
      [&](xml::XmlPushParser& parser) {
        std::vector<char> chunk(kChunkSize);
        size_t n;
        // A zero return, at end of file or on a read error, ends the loop as success, leaving
        // parser.finish to judge the document.
        while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0)
          if (!parser.feed(std::string_view(chunk.data(), n))) return false;
        return true;
      });
  std::fclose(f);
  return result;
}

plat::Result<void> SVGParser::readData(std::string_view bytes) {
  return run(
      [&](xml::XmlPushParser& parser) {
        // The last chunk may be shorter: 25000 bytes are fed as 10240, 10240 and 4520.
        for (size_t at = 0; at < bytes.size(); at += kChunkSize)
          if (!parser.feed(bytes.substr(at, kChunkSize))) return false;
        return true;
      });
}

void SVGParser::startElement(const std::string& tag, const std::string* nsURI, xml::XmlAttributes& attributes) {
  // The parent is the innermost open tag's element, which is null when that tag was unclaimed,
  // even if an outer tag was claimed.
  SVGElement* parentObject = elementStack_.empty() ? nullptr : elementStack_.back().item.get();
  for (const auto& ext : extensions_) {
    if (!ext->supportedTags().count(tag)) continue;
    if (!nsURI || !ext->supportedNamespaces().count(*nsURI)) continue;
    auto item = ext->handleStartElement(tag, *document_, nsURI, attributes, parentObject);
    if (!item) continue;
    elementStack_.push_back({item, ext.get()});
    storingChars_ = ext->createdItemShouldStoreContent(*item);
    if (storingChars_) storedChars_.clear();
    return;
  }
  // Unclaimed tags still push an empty entry, so each end tag pops exactly its own start tag.
  elementStack_.push_back({});
}

void SVGParser::endElement(const std::string&) {
  if (elementStack_.empty()) return;
  StackItem popped = std::move(elementStack_.back());
  elementStack_.pop_back();
  if (!popped.extension) return;
  SVGElement* parent = elementStack_.empty() ? nullptr : elementStack_.back().item.get();
  SVGParserExtension* linker =
      parent && elementStack_.back().extension ? elementStack_.back().extension : popped.extension;
  linker->addChildObject(popped.item, parent, *document_);
  // The collected text goes to the element, and the buffer is reset for the next element.
  if (popped.extension->createdItemShouldStoreContent(*popped.item)) {
    popped.extension->parseContent(storedChars_, *popped.item);
    storedChars_.clear();
    storingChars_ = false;
  }
}

void SVGParser::characters(std::string_view text) {
  if (storingChars_) storedChars_.append(text);
}

void SVGParser::cdataBlock(std::string_view text) { addStylesToDocument(NSDictionaryFromCDataCSSStyles(text)); }

void SVGParser::structuredError(const plat::Error& error, int level) {
  xml::XmlSaxHandler::structuredError(error, level);
  // Each error at level 2 or above replaces the previous one, so the last one is reported.
  if (level >= 2) errorForCurrentParse_ = error;
}

void SVGParser::addStylesToDocument(const std::map<std::string, xml::XmlAttributes>& styles) {
  for (const auto& [name, style] : styles) document_->setStyle(&style, name);
}

xml::XmlAttributes SVGParser::NSDictionaryFromCSSAttributes(std::string_view text) {
  constexpr size_t kMaxLength = 255;  // longer names and values are cut
  xml::XmlAttributes out;
  std::string name, value;
  // The loop runs one past the end with '\0', so a final declaration without ';' is still stored.
  for (size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : '\0';
    // Blanks are dropped everywhere, inside values too: "font-family: Times New Roman" gives
    // "TimesNewRoman".
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (c == ':') {
      name = std::move(value);
      value.clear();
    } else if (c == ';' || c == '\0') {
      if (!value.empty()) {
        out[name] = value;
        name.clear();
        value.clear();
      }
    } else if (value.size() < kMaxLength) {
      value += c;
    }
  }
  return out;
}

std::map<std::string, xml::XmlAttributes> SVGParser::NSDictionaryFromCDataCSSStyles(std::string_view text) {
  std::map<std::string, xml::XmlAttributes> out;
  size_t start = 0;
  // Splits on '}' and runs once past the last one, so a rule missing its closing brace is still
  // read.
  while (start <= text.size()) {
    size_t end = text.find('}', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.size() <= 1) continue;
    size_t a = piece.find_first_not_of(" \t\r\n"), b = piece.find_last_not_of(" \t\r\n");
    if (a == std::string_view::npos) continue;
    piece = piece.substr(a, b - a + 1);
    size_t brace = piece.find('{');
    if (brace == std::string_view::npos) continue;
    std::string_view selector = piece.substr(0, brace);
    std::string_view body = piece.substr(brace + 1);
    // The first character (the "." of a class selector) is dropped.
    std::string className = selector.empty() ? std::string() : std::string(selector.substr(1));
    out[className] = NSDictionaryFromCSSAttributes(body.substr(0, body.find('{')));
  }
  return out;
}

}  // namespace pose::svg
