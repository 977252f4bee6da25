#include "pose/packs/PackXmlReader.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <memory>

#include "platform/core/Format.h"

namespace pose {

namespace {

PackXmlReader::Handler& handlerOf(void* ctx) { return *static_cast<PackXmlReader::Handler*>(ctx); }

std::string text(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

void onStartDocument(void* ctx) { handlerOf(ctx).startDocument(); }

void onStartElement(void* ctx, const xmlChar* name, const xmlChar** attrs) {
  plat::Dictionary attributes;
  for (size_t i = 0; attrs && attrs[i]; i += 2) attributes[text(attrs[i])] = text(attrs[i + 1]);
  handlerOf(ctx).startElement(text(name), attributes);
}

void onEndElement(void* ctx, const xmlChar* name) { handlerOf(ctx).endElement(text(name)); }

void onCharacters(void* ctx, const xmlChar* ch, int len) {
  handlerOf(ctx).foundCharacters(std::string(reinterpret_cast<const char*>(ch), static_cast<size_t>(len)));
}

// CDATA sections are not character data to these readers.
void onCData(void*, const xmlChar*, int) {}

// The error is read from the context after the parse; nothing goes to stderr.
void silent(void*, const char*, ...) {}

struct ContextDeleter {
  void operator()(xmlParserCtxt* c) const {
    // libxml2 keeps entity declarations in a scratch document even in SAX
    // mode; it is ours to free.
    if (c->myDoc) xmlFreeDoc(c->myDoc);
    c->myDoc = nullptr;
    xmlFreeParserCtxt(c);
  }
};

std::string describe(const xmlError* error) {
  if (!error || !error->message) return "The pack document is not well-formed.";
  std::string message = error->message;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return plat::format("Line %d: %@", error->line, message);
}

}  // namespace

std::optional<std::string> PackXmlReader::parse(std::string_view bytes, Handler& handler) {
  if (bytes.size() > kMaxDocumentBytes) return std::string("The pack document is too large.");

  // A SAX1 handler: qualified names as written, no namespace processing. No
  // entity declarations are kept and no entity is looked up, so a reference
  // to anything but the predefined entities is an error, never an expansion.
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.startDocument = onStartDocument;
  sax.startElement = onStartElement;
  sax.endElement = onEndElement;
  sax.characters = onCharacters;
  sax.ignorableWhitespace = onCharacters;
  sax.cdataBlock = onCData;
  sax.warning = silent;
  sax.error = silent;
  sax.fatalError = silent;

  std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(
      xmlCreatePushParserCtxt(&sax, &handler, nullptr, 0, nullptr));
  if (!ctxt) return std::string("The pack document reader could not start.");
  xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET);
  ctxt->replaceEntities = 0;
  ctxt->loadsubset = 0;
  ctxt->validate = 0;

  int rc = xmlParseChunk(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), 1);
  if (rc == 0 && ctxt->wellFormed) return std::nullopt;
  return describe(xmlCtxtGetLastError(ctxt.get()));
}

}  // namespace pose
