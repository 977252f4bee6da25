/*
 * Converts between Value trees and XML property-list text. writePropertyList builds the text by
 * recursing through writeValue, escaping strings, base64-encoding data and writing dates as UTC
 * ISO 8601. readPropertyList parses the text with libxml2, and readValue walks the element tree,
 * returning an error at the first element it cannot read instead of a partial value. Each kind of
 * value has a writing and a reading helper that match, except that a null Value is written as an
 * empty string and reads back as one.
 */
#include "platform/store/PropertyList.h"
#include "platform/store/XmlParserInit.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/core/CalendarTime.h"
#include "platform/store/AtomicFile.h"

namespace plat {

namespace {

// Only &, < and > are replaced, because writeValue places this text between tags and never in an
// attribute.
std::string escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string base64(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return {};
  // There is room for 4 characters for each started group of 3 bytes, plus the NUL that
  // EVP_EncodeBlock writes. For example, 5 bytes need 8 characters and 9 places, and the returned
  // 8 leaves the NUL out.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::vector<uint8_t>> unbase64(const std::string& text) {
  // Whitespace, such as the breaks and tabs of an indented <data> element, is dropped before
  // decoding, which takes only whole 4-character groups.
  std::string s;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) s += c;
  if (s.empty()) return std::vector<uint8_t>{};
  if (s.size() % 4) return std::nullopt;
  std::vector<uint8_t> out(s.size() / 4 * 3 + 1);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts 3 bytes for every group, padding included, so each trailing '=' takes
  // one byte back off. For example, "QQ==" decodes to 3 bytes, of which 1 is kept.
  size_t pad = 0;
  if (s.size() >= 1 && s[s.size() - 1] == '=') ++pad;
  if (s.size() >= 2 && s[s.size() - 2] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string isoDate(double t) {
  const double whole = static_cast<double>(calendarSeconds(t));
  const std::tm tm = utcCalendar(t);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out = buf;
  // A date held to the calendar's ends has no fraction to show.
  const double fraction = t - whole;
  // Only a fraction that rounds to at least one microsecond is written. A fraction that rounds up
  // to a whole second is left off, not carried into the seconds.
  long micros = fraction >= 0 && fraction < 1 ? std::lround(fraction * 1e6) : 0;
  if (micros > 0 && micros < 1000000) {
    std::snprintf(buf, sizeof buf, ".%06ld", micros);
    out += buf;
  }
  return out + "Z";
}

std::optional<double> parseIsoDate(const std::string& s) {
  std::tm tm{};
  const char* rest = strptime(s.c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
  if (!rest) return std::nullopt;
  double frac = 0;
  if (*rest == '.') {
    char* end = nullptr;
    frac = std::strtod(rest, &end);
    rest = end;
  }
  // Only a "Z" ending the text is accepted, and timegm reads tm as UTC. For example,
  // "1970-01-01T00:00:01.5Z" gives 1 + 0.5 = 1.5.
  if (std::strcmp(rest, "Z") != 0) return std::nullopt;
  return static_cast<double>(timegm(&tm)) + frac;
}

void writeValue(const Value& v, std::string& out, int depth) {
  // One tab per level. A dictionary's keys get one more tab than its <dict>, which puts them level
  // with their values.
  std::string ind(static_cast<size_t>(depth), '\t');
  char buf[64];
  switch (v.type()) {
    case Value::Type::Null: out += ind + "<string></string>\n"; break;
    case Value::Type::Bool: out += ind + (v.asBool() ? "<true/>\n" : "<false/>\n"); break;
    case Value::Type::Integer: out += ind + "<integer>" + std::to_string(v.asInt()) + "</integer>\n"; break;
    case Value::Type::Real:
      std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
      out += ind + "<real>" + buf + "</real>\n";
      break;
    case Value::Type::String: out += ind + "<string>" + escape(v.asString()) + "</string>\n"; break;
    case Value::Type::Date: out += ind + "<date>" + isoDate(v.asDate().secondsSince1970) + "</date>\n"; break;
    case Value::Type::Data: out += ind + "<data>" + base64(v.asData().bytes) + "</data>\n"; break;
    case Value::Type::Array:
      out += ind + "<array>\n";
      for (const auto& e : v.asArray()) writeValue(e, out, depth + 1);
      out += ind + "</array>\n";
      break;
    case Value::Type::Dictionary:
      out += ind + "<dict>\n";
      for (const auto& [k, e] : v.asDictionary()) {
        out += ind + "\t<key>" + escape(k) + "</key>\n";
        writeValue(e, out, depth + 1);
      }
      out += ind + "</dict>\n";
      break;
  }
}

std::string text(xmlNode* n) {
  // xmlNodeGetContent gives the text of the node and of all its descendants in a buffer the caller
  // frees. An element with no text gives null, which is turned into "".
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

bool named(xmlNode* n, const char* name) { return std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0; }

// Skips text and comment nodes, such as the whitespace between tags, and gives the first element
// from n onward, or null.
xmlNode* firstElement(xmlNode* n) {
  for (; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) return n;
  return nullptr;
}

// Bounds the recursion of readValue, so deeply nested input gives an error instead of exhausting
// the stack.
constexpr int kMaxDepth = 256;

Error plistError(const std::string& why) {
  return Error::withDescription(kPropertyListErrorDomain, 1, "Property list: " + why);
}

// A value the file's own words describe, or why it cannot be read.
Result<Value> readValue(xmlNode* n, int depth) {
  if (depth > kMaxDepth) {
    return plistError("nesting too deep");
  }
  if (named(n, "string")) return Value(text(n));
  if (named(n, "true")) return Value(true);
  if (named(n, "false")) return Value(false);
  if (named(n, "integer")) {
    std::string s = text(n);
    char* end = nullptr;
    // errno is cleared first, so an out-of-range number (ERANGE) can be told from a valid one. The
    // *end test rejects any trailing character, so "12x" and "12 " fail, while strtoll itself
    // skips leading spaces.
    errno = 0;
    long long i = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || *end || errno) {
      return plistError("bad integer \"" + s + "\"");
    }
    return Value(i);
  }
  if (named(n, "real")) {
    std::string s = text(n);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (s.empty() || *end) {
      return plistError("bad real \"" + s + "\"");
    }
    return Value(d);
  }
  if (named(n, "date")) {
    auto d = parseIsoDate(text(n));
    if (!d) {
      return plistError("bad date");
    }
    return Value(Date{*d});
  }
  if (named(n, "data")) {
    auto b = unbase64(text(n));
    if (!b) {
      return plistError("bad data");
    }
    return Value(Data(std::move(*b)));
  }
  if (named(n, "array")) {
    Array a;
    for (xmlNode* c = firstElement(n->children); c; c = firstElement(c->next)) {
      a.push_back(VX_TRY(readValue(c, depth + 1)));
    }
    return Value(std::move(a));
  }
  if (named(n, "dict")) {
    Dictionary d;
    // Children come in pairs: a key, then the next element as its value, and the loop continues
    // from that value. A repeated key keeps the last value.
    for (xmlNode* c = firstElement(n->children); c; c = firstElement(c->next)) {
      if (!named(c, "key")) {
        return plistError("dictionary entry without a key");
      }
      std::string key = text(c);
      xmlNode* val = firstElement(c->next);
      if (!val) {
        return plistError("key \"" + key + "\" without a value");
      }
      d[key] = VX_TRY(readValue(val, depth + 1));
      c = val;
    }
    return Value(std::move(d));
  }
  return plistError(std::string("unknown element <") + reinterpret_cast<const char*>(n->name) + ">");
}

}  // namespace

std::string writePropertyList(const Value& root) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\">\n";
  writeValue(root, out, 0);
  out += "</plist>\n";
  return out;
}

Result<Value> readPropertyList(const std::string& textIn) {
  ensureXmlParserReady();
  // XML_PARSE_NONET forbids network access during parsing. The other two flags stop libxml from
  // printing its own errors and warnings.
  xmlDoc* doc = xmlReadMemory(textIn.data(), static_cast<int>(textIn.size()), "plist", "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return plistError("not well-formed XML");
  // The result stays this error unless the root element is <plist>. Only the first element inside
  // it is read; anything after it is ignored.
  Result<Value> result = plistError("no <plist> root");
  xmlNode* root = xmlDocGetRootElement(doc);
  if (root && named(root, "plist")) {
    xmlNode* top = firstElement(root->children);
    result = top ? readValue(top, 0) : plistError("empty <plist>");
  }
  // The Value holds its own copies of the strings, so the document can be freed before either
  // outcome is returned.
  xmlFreeDoc(doc);
  return result;
}

Result<Value> readPropertyListFile(const std::string& path) {
  auto text = VX_TRY(readFile(path));
  return readPropertyList(text);
}

}  // namespace plat
