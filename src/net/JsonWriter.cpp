#include "net/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace net {
namespace {

// The largest piece the text buffer gives room for at once.
constexpr size_t kChunkBytes = 64 * 1024;

// The chunk every writer on this thread writes through. Callers make a
// writer for each document, most of them a few hundred bytes: a chunk made
// (and zero-filled) per writer cost ten times the writing itself. Made once
// per thread, uninitialised; a write calls out to nothing, so no second
// write runs on the thread while one uses it.
char* threadChunk() {
  thread_local const std::unique_ptr<char[]> chunk(new char[kChunkBytes]);
  return chunk.get();
}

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

// Writes [from, end) escaped at `p`, which has room for six bytes per byte;
// returns the end of what it wrote. Plain runs are copied a word at a
// time until a word needs an escape; from there on (`byBytes`, kept across
// the slices of one string) byte by byte.
char* writeEscaped(char* p, const char* from, const char* const end, bool& byBytes) {
  while (!byBytes && end - from >= 8) {
    uint64_t w;
    std::memcpy(&w, from, 8);
    if (wordNeedsEscape(w)) {
      byBytes = true;
      break;
    }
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
  return p;
}

}  // namespace

// The text being written: pieces are written through a pointer into a
// small chunk that stays in the cache, and each full chunk is appended to
// the text. Appending writes each byte of the text once; a string grown by
// resizing would first be filled with zeros, a second pass over memory that
// is out of the cache by the time the text reaches it. Room is made for a
// whole piece before it is copied, so each piece costs one check.
class JsonWriter::TextBuffer {
 public:
  // The largest piece room() gives.
  static constexpr size_t kChunk = kChunkBytes;

  explicit TextBuffer(std::string& text) : text_(text), start_(threadChunk()), at_(start_), end_(start_ + kChunk) {}

  // Makes room for `n` (at most kChunk) more bytes; returns where they go.
  char* room(size_t n) {
    if (size_t(end_ - at_) < n) {
      VX_ASSERT(n <= kChunk, "JsonWriter: a piece larger than the chunk");
      flush();
    }
    return at_;
  }
  void advance(char* to) { at_ = to; }
  void put(char c) { *room(1) = c; ++at_; }
  void put(const char* s, size_t n) {
    std::memcpy(room(n), s, n);
    at_ += n;
  }
  // `n` copies of `c`, in pieces of at most a chunk.
  void fill(char c, size_t n) {
    while (n > 0) {
      const size_t piece = std::min(n, kChunk);
      std::memset(room(piece), c, piece);
      at_ += piece;
      n -= piece;
    }
  }
  // Appends what the chunk holds to the text.
  void flush() {
    text_.append(start_, size_t(at_ - start_));
    at_ = start_;
  }

 private:
  std::string& text_;
  char* start_;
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
  // writes documents of one kind makes one allocation for its text, not a
  // dozen; a reserved guess costs no writes until the text reaches it, and
  // a guess far too large is given back before the text is returned.
  std::string out;
  out.reserve(std::max<size_t>(128, lastLength_));
  TextBuffer buffer(out);
  if (!appendValue(value, buffer)) return std::nullopt;
  buffer.flush();
  lastLength_ = out.size();
  if (out.capacity() > 2 * out.size() + 4096) out.shrink_to_fit();
  return out;
}

void JsonWriter::appendIndent(TextBuffer& out, unsigned depth) {
  out.put('\n');
  out.fill(' ', size_t(depth) * 2);
}

void JsonWriter::appendString(const std::string& s, TextBuffer& out) {
  // Room for the worst case, every byte a six-byte escape, so the escaping
  // writes without checking; a string too long for one piece goes in slices.
  constexpr size_t kSlice = (TextBuffer::kChunk - 2) / 6;
  const char* from = s.data();
  const char* const end = from + s.size();
  bool byBytes = false;
  if (s.size() <= kSlice) {
    char* p = out.room(s.size() * 6 + 2);
    *p++ = '"';
    p = writeEscaped(p, from, end, byBytes);
    *p++ = '"';
    out.advance(p);
    return;
  }
  out.put('"');
  while (from != end) {
    const size_t slice = std::min(size_t(end - from), kSlice);
    out.advance(writeEscaped(out.room(slice * 6), from, from + slice, byBytes));
    from += slice;
  }
  out.put('"');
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
