#include "net/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/core/Format.h"

namespace net {
namespace {

const char* typeName(const plat::Value& v) {
  switch (v.type()) {
    case plat::Value::Type::Date: return "Date";
    case plat::Value::Type::Data: return "Data";
    default: return "Number";
  }
}

bool needsEscaping(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == '"' || c == '\\') return true;
  return false;
}

}  // namespace

std::optional<std::string> JsonWriter::stringWithObject(const plat::Value& value) { return write(value, false); }
std::optional<std::string> JsonWriter::stringWithFragment(const plat::Value& value) { return write(value, true); }

std::optional<std::string> JsonWriter::stringWithObject(const JsonProxy& proxy) {
  auto text = write(proxy.proxyForJson(), false);
  if (text) return text;
  clearErrorTrace();
  addErrorWithCode(JsonErrorCode::FragmentNotContainer, "Not valid type for JSON");
  return std::nullopt;
}

std::optional<std::string> JsonWriter::stringWithFragment(const JsonProxy& proxy) {
  return write(proxy.proxyForJson(), true);
}

std::optional<std::string> JsonWriter::write(const plat::Value& value, bool allowScalar) {
  clearErrorTrace();
  if (!allowScalar && !value.isArray() && !value.isDictionary()) {
    addErrorWithCode(JsonErrorCode::FragmentNotContainer, "Not valid type for JSON");
    return std::nullopt;
  }
  std::string out;
  out.reserve(128);
  if (!appendValue(value, out)) return std::nullopt;
  return out;
}

void JsonWriter::appendIndent(std::string& out, unsigned depth) {
  out.push_back('\n');
  out.append(size_t(depth) * 2, ' ');
}

void JsonWriter::appendString(const std::string& s, std::string& out) {
  out.push_back('"');
  if (!needsEscaping(s)) {
    out.append(s);
  } else {
    for (unsigned char c : s) {
      switch (c) {
        case '\b': out.append("\\b"); break;
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '\f': out.append("\\f"); break;
        case '\r': out.append("\\r"); break;
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        default:
          if (c < 0x20)
            out.append(plat::format("\\u%04x", unsigned(c)));
          else
            out.push_back(char(c));
      }
    }
  }
  out.push_back('"');
}

// Containers are written with a stack of open ones instead of recursion,
// so the depth of a value costs heap, never the thread's stack.
bool JsonWriter::appendValue(const plat::Value& root, std::string& out) {
  struct Open {
    const plat::Value* container;
    plat::Array::const_iterator element;
    plat::Dictionary::const_iterator member;
    const std::string* key = nullptr;  // the member being written
    bool first = true;
  };
  std::vector<Open> open;
  const plat::Value* next = &root;
  for (;;) {
    if (next) {
      const plat::Value& v = *next;
      next = nullptr;
      bool failed = false;
      if ((v.isArray() || v.isDictionary()) && maxDepth_ != 0 && open.size() + 1 > maxDepth_) {
        addErrorWithCode(JsonErrorCode::TooDeep, "Nested too deep");
        failed = true;
      } else if (v.isArray()) {
        out.push_back('[');
        open.push_back({&v, v.asArray().begin(), {}});
      } else if (v.isDictionary()) {
        out.push_back('{');
        open.push_back({&v, {}, v.asDictionary().begin()});
      } else if (!appendScalar(v, out)) {
        failed = true;
      }
      if (failed) {
        // Each object on the way down names the member that failed.
        for (auto it = open.rbegin(); it != open.rend(); ++it)
          if (it->key)
            addErrorWithCode(JsonErrorCode::Unsupported,
                             plat::format("Unsupported value for key %@ in object", *it->key));
        return false;
      }
    }
    if (open.empty()) return true;
    Open& top = open.back();
    const unsigned depth = unsigned(open.size() - 1);
    const bool isArray = top.container->isArray();
    const bool atEnd = isArray ? top.element == top.container->asArray().end()
                               : top.member == top.container->asDictionary().end();
    if (atEnd) {
      if (humanReadable_ && !top.first) appendIndent(out, depth);
      out.push_back(isArray ? ']' : '}');
      open.pop_back();
      continue;
    }
    if (!top.first) out.push_back(',');
    top.first = false;
    if (humanReadable_) appendIndent(out, depth + 1);
    if (isArray) {
      next = &*top.element++;
    } else {
      top.key = &top.member->first;
      appendString(*top.key, out);
      out.append(humanReadable_ ? " : " : ":");
      next = &top.member->second;
      ++top.member;
    }
  }
}

bool JsonWriter::appendScalar(const plat::Value& v, std::string& out) {
  switch (v.type()) {
    case plat::Value::Type::String:
      appendString(v.asString(), out);
      return true;
    case plat::Value::Type::Bool:
      out.append(v.asBool() ? "true" : "false");
      return true;
    case plat::Value::Type::Null:
      out.append("null");
      return true;
    case plat::Value::Type::Integer: {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v.asInt()));
      out.append(buf, r.ptr);
      return true;
    }
    case plat::Value::Type::Real: {
      double d = v.asDouble();
      if (!std::isfinite(d)) break;  // no JSON form
      // The Dropbox dialect writes plain decimals, never an exponent; the
      // longest (about 1e308) still fits the buffer.
      char buf[400];
      auto r = dialect() == JsonDialect::Dropbox ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed)
                                                 : std::to_chars(buf, buf + sizeof buf, d);
      out.append(buf, r.ptr);
      return true;
    }
    default:
      break;
  }
  addErrorWithCode(JsonErrorCode::Unsupported, plat::format("JSON serialisation not supported for %@", typeName(v)));
  return false;
}

}  // namespace net
