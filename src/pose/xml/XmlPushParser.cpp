/*
 * Adapts the libxml2 push parser to XmlSaxHandler. The constructor fills a SAX table with either
 * namespaced (SAX2) or as-written (SAX1) callbacks, plus only the text events asked for. It then
 * creates a push context whose user data is a Session holding the handler and the context. Each
 * callback turns libxml2's byte strings into std::string and forwards them to the handler. feed
 * and finish pass chunks to xmlParseChunk and stay false after the first rejection, and parseAll
 * drives them over a whole buffer.
 */
#include "pose/xml/XmlPushParser.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>

#include "platform/core/Log.h"
#include "platform/store/XmlParserInit.h"

namespace pose::xml {

namespace {

}  // namespace

// The parser's user data: the handler, and the context whose last error the
// plain error callbacks report.
struct XmlPushParser::Session {
  // A reference, not owned: the handler must outlive the parser.
  XmlSaxHandler& handler;
  // Stored once the context exists; until then, or when creation failed, it stays null.
  xmlParserCtxtPtr ctxt = nullptr;
};

namespace {

using Session = XmlPushParser::Session;

// Recovers the handler from the user data libxml2 passes to every callback.
XmlSaxHandler& H(void* ctx) { return static_cast<Session*>(ctx)->handler; }

// A null libxml2 string becomes an empty string.
std::string str(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

void onStart(void* ctx, const xmlChar* localname, const xmlChar* /*prefix*/, const xmlChar* URI, int /*nbNs*/,
             const xmlChar** /*namespaces*/, int nbAttributes, int /*nbDefaulted*/, const xmlChar** attributes) {
  XmlAttributes attrs;
  // Each attribute is five pointers: local name, prefix, URI, value start, value end.
  for (int i = 0; i < nbAttributes; ++i) {
    const xmlChar** a = attributes + i * 5;
    const char* begin = reinterpret_cast<const char*>(a[3]);
    const char* end = reinterpret_cast<const char*>(a[4]);
    // Values are not null-terminated, so each is cut from its start and end pointers; a repeated
    // local name overwrites the earlier value.
    attrs[str(a[0])] = std::string(begin, static_cast<size_t>(end - begin));
  }
  std::string name = str(localname);
  if (URI) {
    std::string ns = str(URI);
    // The namespace is passed as a pointer to a local copy, valid only during the call.
    H(ctx).startElement(name, &ns, attrs);
  } else {
    H(ctx).startElement(name, nullptr, attrs);
  }
}

// Without namespace processing: names as written, attributes as name/value pairs.
void onStartAsWritten(void* ctx, const xmlChar* name, const xmlChar** attributes) {
  XmlAttributes attrs;
  // The list holds name/value pairs ending in null and is itself null when the element has no
  // attributes.
  for (size_t i = 0; attributes && attributes[i]; i += 2) attrs[str(attributes[i])] = str(attributes[i + 1]);
  H(ctx).startElement(str(name), nullptr, attrs);
}

void onEndAsWritten(void* ctx, const xmlChar* name) { H(ctx).endElement(str(name)); }

void onStartDocument(void* ctx) { H(ctx).startDocument(); }

// The URI is dropped, so endElement gets only the local name.
void onEnd(void* ctx, const xmlChar* localname, const xmlChar* /*prefix*/, const xmlChar* /*URI*/) {
  H(ctx).endElement(str(localname));
}

void onCharacters(void* ctx, const xmlChar* ch, int len) {
  // A view into libxml2's buffer, valid only during the call.
  H(ctx).characters(std::string_view(reinterpret_cast<const char*>(ch), static_cast<size_t>(len)));
}

void onCData(void* ctx, const xmlChar* value, int len) {
  H(ctx).cdataBlock(std::string_view(reinterpret_cast<const char*>(value), static_cast<size_t>(len)));
}

void onUnparsedEntity(void*, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
  // Only logs; the declaration never reaches the handler.
  plat::Log::write("ERror: unparsed entity Decl");
}

void onStructuredError(void* ctx, xmlErrorPtr err) {
  // A missing record, or one coded XML_ERR_OK, reports nothing.
  if (!err || err->code == XML_ERR_OK) return;
  plat::Dictionary info;
  std::string message = err->message ? err->message : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  info[plat::kLocalizedDescriptionKey] = message;
  info["lineNumber"] = err->line;
  // The numeric domain becomes the error's domain string, and libxml2's code its code.
  plat::Error error(std::to_string(err->domain), err->code, std::move(info));
  H(ctx).structuredError(error, static_cast<int>(err->level));
}

// The plain (SAX1) error callbacks get a formatted text; the structured
// error that libxml2 recorded just before is what is reported.
void onPlainError(void* ctx, const char*, ...) {
  auto* session = static_cast<Session*>(ctx);
  // Nothing is reported while the session has no context yet.
  if (session->ctxt) onStructuredError(ctx, xmlCtxtGetLastError(session->ctxt));
}

}  // namespace

XmlPushParser::XmlPushParser(XmlSaxHandler& handler, unsigned events, Names names)
    : session_(std::make_unique<Session>(Session{handler})) {
  xmlSAXHandler sax;
  // Zeroed so that each callback not set below stays null and libxml2 skips it.
  std::memset(&sax, 0, sizeof sax);
  if (names == Names::Namespaced) {
    // The SAX2 magic value makes libxml2 call the Ns callbacks and serror.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = onStart;
    sax.endElementNs = onEnd;
    sax.serror = onStructuredError;
  } else {
    // A SAX1 handler: libxml2 then parses without namespaces.
    sax.startElement = onStartAsWritten;
    sax.endElement = onEndAsWritten;
    sax.warning = onPlainError;
    sax.error = onPlainError;
    sax.fatalError = onPlainError;
  }
  sax.startDocument = onStartDocument;
  if (events & Characters) sax.characters = onCharacters;
  // Ignorable whitespace shares the characters callback, so the handler cannot tell the two apart.
  if (events & IgnorableWhitespace) sax.ignorableWhitespace = onCharacters;
  if (events & CData) sax.cdataBlock = onCData;
  if (events & UnparsedEntities) sax.unparsedEntityDecl = onUnparsedEntity;
  // Library set-up runs before any context is made.
  plat::ensureXmlParserReady();
  // No initial bytes and no file name; the session pointer becomes the user data of every
  // callback.
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, session_.get(), nullptr, 0, nullptr);
  if (ctxt) {
    // No network, no DTD loading, no entity substitution.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
    // No entity substitution, no external subset loading and no validation.
    ctxt->replaceEntities = 0;
    ctxt->loadsubset = 0;
    ctxt->validate = 0;
  }
  // Stored even when null, so that valid() reports the failure and feed, finish and lastError
  // return early.
  ctxt_ = ctxt;
  session_->ctxt = ctxt;
}

XmlPushParser::~XmlPushParser() {
  if (!ctxt_) return;
  auto ctxt = static_cast<xmlParserCtxtPtr>(ctxt_);
  // libxml2 keeps entity declarations in a scratch document even in SAX
  // mode; it is ours to free.
  if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
  // Cleared after freeing, so the context keeps no pointer to the freed document.
  ctxt->myDoc = nullptr;
  xmlFreeParserCtxt(ctxt);
}

std::optional<XmlParseError> XmlPushParser::lastError() const {
  if (!ctxt_) return std::nullopt;
  const xmlError* error = xmlCtxtGetLastError(static_cast<xmlParserCtxtPtr>(ctxt_));
  if (!error || error->code == XML_ERR_OK || !error->message) return std::nullopt;
  std::string message = error->message;
  // Trailing spaces are trimmed here as well as line breaks.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return XmlParseError{error->line, std::move(message)};
}

bool XmlPushParser::feed(std::string_view chunk) {
  if (!ctxt_ || rejected_) return false;
  // Any nonzero return marks the parser rejected for good.
  if (xmlParseChunk(static_cast<xmlParserCtxtPtr>(ctxt_), chunk.data(), static_cast<int>(chunk.size()), 0) != 0)
    rejected_ = true;
  return !rejected_;
}

bool XmlPushParser::finish() {
  if (!ctxt_ || rejected_) return false;
  auto ctxt = static_cast<xmlParserCtxtPtr>(ctxt_);
  // Terminate flag 1 makes libxml2 check that the document is complete.
  if (xmlParseChunk(ctxt, nullptr, 0, 1) != 0) rejected_ = true;
  // A zero return is not enough: errors libxml2 recovered from still leave wellFormed false.
  return !rejected_ && ctxt->wellFormed;
}

bool XmlPushParser::parseAll(std::string_view bytes, size_t chunkSize) {
  // libxml2 takes chunk lengths as int.
  if (chunkSize == 0 || chunkSize > (1u << 24)) chunkSize = 1u << 24;
  // An empty buffer feeds nothing and goes straight to finish.
  for (size_t at = 0; at < bytes.size(); at += chunkSize) {
    if (!feed(bytes.substr(at, chunkSize))) {
      plat::Log::write("An error occured while parsing the current XML chunk");
      return false;
    }
  }
  return finish();
}

}  // namespace pose::xml
