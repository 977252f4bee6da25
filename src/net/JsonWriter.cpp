#include "net/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The escape of each byte below 0x20, the quote and the backslash; none for
// any other byte, which is written as it stands.
struct EscapeTable {
  bool needed[256] = {};
  char text[256][7] = {};
  constexpr EscapeTable() {
    const char* hex = "0123456789abcdef";
    for (int c = 0; c < 0x20; ++c) {
      const char u[7] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15], 0};
      for (int i = 0; i < 7; ++i) text[c][i] = u[i];
      needed[c] = true;
    }
    auto named = [this](unsigned char c, char letter) {
      text[c][0] = '\\';
      text[c][1] = letter;
      text[c][2] = 0;
      needed[c] = true;
    };
    named('\b', 'b');
    named('\t', 't');
    named('\n', 'n');
    named('\f', 'f');
    named('\r', 'r');
    named('"', '"');
    named('\\', '\\');
  }
};
constexpr EscapeTable kEscapes;

// Whether any of the eight bytes in `w` needs an escape. Exact for "no"; a
// flagged word may still be plain (the byte loop decides).
bool wordNeedsEscape(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  auto hasZeroByte = [](uint64_t v) { return (v - ones) & ~v & highs; };
  // Below 0x20: only bytes without the high bit can be.
  const uint64_t below20 = (w - ones * 0x20) & ~w & highs;
  return (below20 | hasZeroByte(w ^ (ones * '"')) | hasZeroByte(w ^ (ones * '\\'))) != 0;
}

}  // namespace

// The text being written: a string sized ahead of the writing, filled
// through a pointer, cut to what was written at the end. Room is made for a
// whole piece before it is copied, so each piece costs one check.
class JsonWriter::TextBuffer {
 public:
  // Reserves `guess` bytes but fills them only as the text reaches them, so
  // a guess far too large costs an untouched allocation, not its size in writes.
  explicit TextBuffer(size_t guess) {
    text_.reserve(guess);
    text_.resize(std::min<size_t>(guess, 256));
    at_ = text_.data();
    end_ = at_ + text_.size();
  }

  // Makes room for `n` more bytes; returns where they go.
  char* room(size_t n) {
    if (size_t(end_ - at_) < n) grow(n);
    return at_;
  }
  void advance(char* to) { at_ = to; }
  void put(char c) { *room(1) = c; ++at_; }
  void put(const char* s, size_t n) {
    std::memcpy(room(n), s, n);
    at_ += n;
  }
  std::string take() {
    text_.resize(size_t(at_ - text_.data()));
    return std::move(text_);
  }

 private:
  void grow(size_t n) {
    const size_t used = size_t(at_ - text_.data());
    size_t size = std::max(text_.size() * 2, used + n);
    if (used + n <= text_.capacity()) size = std::min(size, text_.capacity());  // no move while the guess holds
    text_.resize(size);
    at_ = text_.data() + used;
    end_ = text_.data() + text_.size();
  }
  std::string text_;
  char* at_;
  char* end_;
};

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
  // The last text's length is the guess for this one, so a writer that
  // writes documents of one kind grows its buffer once, not a dozen times;
  // a guess far too large is given back before the text is returned.
  TextBuffer buffer(std::max<size_t>(128, lastLength_));
  if (!appendValue(value, buffer)) return std::nullopt;
  std::string out = buffer.take();
  lastLength_ = out.size();
  if (out.capacity() > 2 * out.size() + 4096) out.shrink_to_fit();
  return out;
}

void JsonWriter::appendIndent(TextBuffer& out, unsigned depth) {
  const size_t n = size_t(depth) * 2;
  char* p = out.room(n + 1);
  *p = '\n';
  std::memset(p + 1, ' ', n);
  out.advance(p + 1 + n);
}

void JsonWriter::appendString(const std::string& s, TextBuffer& out) {
  // Room for the worst case, every byte a six-byte escape, so the loop
  // below writes without checking.
  char* p = out.room(s.size() * 6 + 2);
  *p++ = '"';
  const char* from = s.data();
  const char* const end = from + s.size();
  while (end - from >= 8) {
    uint64_t w;
    std::memcpy(&w, from, 8);
    if (wordNeedsEscape(w)) break;
    std::memcpy(p, from, 8);
    p += 8;
    from += 8;
  }
  for (; from != end; ++from) {
    const unsigned char c = static_cast<unsigned char>(*from);
    if (!kEscapes.needed[c]) {
      *p++ = char(c);
    } else {
      for (const char* escape = kEscapes.text[c]; *escape; ++escape) *p++ = *escape;
    }
  }
  *p++ = '"';
  out.advance(p);
}

// Containers are written with a stack of open ones instead of recursion,
// so the depth of a value costs heap, never the thread's stack.
bool JsonWriter::appendValue(const plat::Value& root, TextBuffer& out) {
  struct Open {
    bool isArray;
    bool first = true;
    const std::string* key = nullptr;  // the member being written
    plat::Array::const_iterator element, elementsEnd;
    plat::Dictionary::const_iterator member, membersEnd;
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
        out.put('[');
        const plat::Array& a = v.asArray();
        open.push_back({true, true, nullptr, a.begin(), a.end(), {}, {}});
      } else if (v.isDictionary()) {
        out.put('{');
        const plat::Dictionary& d = v.asDictionary();
        open.push_back({false, true, nullptr, {}, {}, d.begin(), d.end()});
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
    const bool isArray = top.isArray;
    const bool atEnd = isArray ? top.element == top.elementsEnd : top.member == top.membersEnd;
    if (atEnd) {
      if (humanReadable_ && !top.first) appendIndent(out, depth);
      out.put(isArray ? ']' : '}');
      open.pop_back();
      continue;
    }
    if (!top.first) out.put(',');
    top.first = false;
    if (humanReadable_) appendIndent(out, depth + 1);
    if (isArray) {
      next = &*top.element++;
    } else {
      top.key = &top.member->first;
      appendString(*top.key, out);
      if (humanReadable_)
        out.put(" : ", 3);
      else
        out.put(':');
      next = &top.member->second;
      ++top.member;
    }
  }
}

bool JsonWriter::appendScalar(const plat::Value& v, TextBuffer& out) {
  switch (v.type()) {
    case plat::Value::Type::String:
      appendString(v.asString(), out);
      return true;
    case plat::Value::Type::Bool:
      if (v.asBool())
        out.put("true", 4);
      else
        out.put("false", 5);
      return true;
    case plat::Value::Type::Null:
      out.put("null", 4);
      return true;
    case plat::Value::Type::Integer: {
      char* p = out.room(24);
      out.advance(std::to_chars(p, p + 24, static_cast<long long>(v.asInt())).ptr);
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
      out.put(buf, size_t(r.ptr - buf));
      return true;
    }
    default:
      break;
  }
  addErrorWithCode(JsonErrorCode::Unsupported, plat::format("JSON serialisation not supported for %@", typeName(v)));
  return false;
}

}  // namespace net
