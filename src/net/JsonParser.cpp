// The reader is a loop over an explicit stack of open containers. Each turn
// either scans a scalar or opens a container (expecting a value), or attaches
// a finished value to the container on top and reads the separator after it.
// When something fails, the failing frame and every frame below it add their
// own context message to the trace, the way a recursive reader would report
// the chain from the innermost cause outwards.
#include "net/JsonParser.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Format.h"

namespace net {
namespace {

using JsonCode = JsonErrorCode;

bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// Length of the valid UTF-8 sequence at p (lead byte >= 0x80), 0 if invalid.
size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
  unsigned char c = p[0];
  size_t n;
  uint32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (size_t(end - p) < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

struct Frame {
  bool object;
  plat::Array array;
  plat::Dictionary dict;
  std::string key;
};

class Reader {
 public:
  Reader(JsonBase& errors, std::string_view text, unsigned maxDepth)
      : errors_(errors),
        lenient_(errors.dialect() == JsonDialect::Dropbox),
        p_(reinterpret_cast<const unsigned char*>(text.data())),
        end_(p_ + text.size()),
        maxDepth_(maxDepth) {}

  std::optional<plat::Value> run() {
    auto v = readValue();
    if (!v) return std::nullopt;
    skipSpace();
    if (p_ != end_) {
      fail(JsonCode::TrailingGarbage, "Garbage after JSON");
      return std::nullopt;
    }
    return v;
  }

 private:
  void fail(JsonCode code, const std::string& message) { errors_.addErrorWithCode(code, message); }

  void skipSpace() {
    while (p_ != end_ && isSpace(*p_)) ++p_;
  }

  // Adds the context message of every open frame, innermost first.
  // `topValueFailed` says whether the top frame was reading a value (its
  // context applies) or failed in its own structure (it does not).
  void unwind(bool topValueFailed) {
    for (size_t i = stack_.size(); i-- > 0;) {
      bool applies = topValueFailed || i + 1 < stack_.size();
      if (!applies) continue;
      if (stack_[i].object)
        fail(JsonCode::Parse, plat::format("Object value expected for key: %@", stack_[i].key));
      else
        fail(JsonCode::Parse, "Expected value while parsing array");
    }
  }

  bool openContainer(bool object) {
    if (maxDepth_ != 0 && stack_.size() + 1 > maxDepth_) {
      fail(JsonCode::TooDeep, "Nested too deep");
      return false;
    }
    ++p_;
    stack_.push_back(Frame{object, {}, {}, {}});
    return true;
  }

  // Reads the key and colon of the next member of the object on top.
  bool readKey() {
    skipSpace();
    if (p_ == end_) {
      fail(JsonCode::PrematureEnd, "End of input while parsing object");
      return false;
    }
    if (*p_ != '"') {
      fail(JsonCode::Parse, "Object key string expected");
      return false;
    }
    ++p_;
    std::string key;
    if (!readString(key)) {
      fail(JsonCode::Parse, "Object key string expected");
      return false;
    }
    skipSpace();
    if (p_ == end_ || *p_ != ':') {
      fail(JsonCode::Parse, "Expected ':' separating key and value");
      return false;
    }
    ++p_;
    stack_.back().key = std::move(key);
    return true;
  }

  std::optional<plat::Value> readValue() {
    for (;;) {
      // Expecting a value.
      std::optional<plat::Value> value;
      skipSpace();
      if (p_ == end_) {
        fail(JsonCode::PrematureEnd, "Unexpected end of string");
        unwind(true);
        return std::nullopt;
      }
      unsigned char c = *p_;
      if (c == '[' || c == '{') {
        bool object = c == '{';
        if (!openContainer(object)) {
          unwind(true);
          return std::nullopt;
        }
        skipSpace();
        if (p_ != end_ && *p_ == (object ? '}' : ']')) {
          ++p_;
          value = closeTop();
        } else if (p_ == end_) {
          fail(JsonCode::PrematureEnd, object ? "End of input while parsing object" : "End of input while parsing array");
          unwind(false);
          return std::nullopt;
        } else if (object) {
          if (!readKey()) {
            unwind(false);
            return std::nullopt;
          }
          continue;
        } else {
          continue;
        }
      } else {
        value = readScalar();
        if (!value) {
          unwind(true);
          return std::nullopt;
        }
      }

      // Attach finished values until a container wants another element.
      for (;;) {
        if (stack_.empty()) return value;
        Frame& top = stack_.back();
        if (top.object)
          top.dict.insert_or_assign(std::move(top.key), std::move(*value));
        else
          top.array.push_back(std::move(*value));
        skipSpace();
        char close = top.object ? '}' : ']';
        if (p_ != end_ && *p_ == ',') {
          ++p_;
          skipSpace();
          if (p_ != end_ && *p_ == close) {
            fail(JsonCode::TrailingComma,
                 top.object ? "Trailing comma disallowed in object" : "Trailing comma disallowed in array");
            unwind(false);
            return std::nullopt;
          }
          if (p_ == end_) {
            fail(JsonCode::PrematureEnd, top.object ? "End of input while parsing object" : "End of input while parsing array");
            unwind(false);
            return std::nullopt;
          }
          if (top.object && !readKey()) {
            unwind(false);
            return std::nullopt;
          }
          break;  // next element
        }
        if (p_ != end_ && *p_ == close) {
          ++p_;
          value = closeTop();
          continue;
        }
        if (p_ != end_ && lenient_) {
          // The comma is optional: whatever follows is the next element.
          if (top.object && !readKey()) {
            unwind(false);
            return std::nullopt;
          }
          break;
        }
        if (p_ == end_) {
          fail(JsonCode::PrematureEnd, top.object ? "End of input while parsing object" : "End of input while parsing array");
        } else {
          fail(JsonCode::Parse, top.object ? "Expected ',' or '}' after object member" : "Expected ',' or ']' after array element");
        }
        unwind(false);
        return std::nullopt;
      }
    }
  }

  plat::Value closeTop() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    if (f.object) return plat::Value(std::move(f.dict));
    return plat::Value(std::move(f.array));
  }

  std::optional<plat::Value> readScalar() {
    unsigned char c = *p_;
    switch (c) {
      case '"': {
        ++p_;
        std::string s;
        if (!readString(s)) return std::nullopt;
        return plat::Value(std::move(s));
      }
      case 't':
        return readLiteral("true", plat::Value(true));
      case 'f':
        return readLiteral("false", plat::Value(false));
      case 'n':
        return readLiteral("null", plat::Value());
      case '+':
        fail(JsonCode::BadNumber, "Leading + disallowed in number");
        return std::nullopt;
      default:
        if (c == '-' || isDigit(c)) return readNumber();
        fail(JsonCode::Parse, "Unrecognised leading character");
        return std::nullopt;
    }
  }

  std::optional<plat::Value> readLiteral(const char* word, plat::Value v) {
    size_t n = std::strlen(word);
    if (size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0) {
      fail(JsonCode::Parse, plat::format("Expected '%@'", std::string(word)));
      return std::nullopt;
    }
    p_ += n;
    return v;
  }

  std::optional<plat::Value> readNumber() {
    const unsigned char* start = p_;
    const unsigned char *intBegin = nullptr, *intEnd = nullptr, *fracBegin = nullptr, *fracEnd = nullptr;
    const unsigned char* expBegin = nullptr;
    bool integral = true;
    if (*p_ == '-') ++p_;
    if (p_ == end_ || !isDigit(*p_)) {
      fail(JsonCode::BadNumber, "No digits after initial minus");
      return std::nullopt;
    }
    intBegin = p_;
    if (*p_ == '0') {
      ++p_;
      if (p_ != end_ && isDigit(*p_)) {
        fail(JsonCode::BadNumber, "Leading 0 disallowed in number");
        return std::nullopt;
      }
    } else {
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    intEnd = p_;
    if (p_ != end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (p_ == end_ || !isDigit(*p_)) {
        fail(JsonCode::BadNumber, "No digits after decimal point");
        return std::nullopt;
      }
      fracBegin = p_;
      while (p_ != end_ && isDigit(*p_)) ++p_;
      fracEnd = p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      expBegin = p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !isDigit(*p_)) {
        fail(JsonCode::BadNumber, "No digits after exponent");
        return std::nullopt;
      }
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    const char* b = reinterpret_cast<const char*>(start);
    const char* e = reinterpret_cast<const char*>(p_);
    if (lenient_) {
      if (auto exact = exactInteger(*start == '-', intBegin, intEnd, fracBegin, fracEnd, expBegin, p_))
        return plat::Value(static_cast<long long>(*exact));
    } else if (integral) {
      int64_t i = 0;
      auto r = std::from_chars(b, e, i);
      if (r.ec == std::errc() && r.ptr == e) return plat::Value(static_cast<long long>(i));
    }
    double d = 0;
    auto r = std::from_chars(b, e, d);
    if (r.ec != std::errc() || r.ptr != e) {
      fail(JsonCode::BadNumber, "Failed creating decimal instance");
      return std::nullopt;
    }
    return plat::Value(d);
  }

  // The value of a number whose decimal value is an integer within 64 bits
  // (whatever its spelling: 100, 1E+2, 1.0e2); nothing for any other.
  static std::optional<int64_t> exactInteger(bool negative, const unsigned char* intBegin,
                                             const unsigned char* intEnd, const unsigned char* fracBegin,
                                             const unsigned char* fracEnd, const unsigned char* expBegin,
                                             const unsigned char* numberEnd) {
    std::string digits(intBegin, intEnd);
    if (fracBegin) digits.append(fracBegin, fracEnd);
    int64_t exponent = 0;
    if (expBegin) {
      bool expNegative = *expBegin == '-';
      const unsigned char* d = expBegin + ((*expBegin == '-' || *expBegin == '+') ? 1 : 0);
      for (; d != numberEnd; ++d) {
        exponent = exponent * 10 + (*d - '0');
        if (exponent > 100000) return std::nullopt;  // far beyond 64 bits either way
      }
      if (expNegative) exponent = -exponent;
    }
    exponent -= fracBegin ? int64_t(fracEnd - fracBegin) : 0;
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    digits.erase(0, first);
    while (digits.back() == '0') {
      digits.pop_back();
      ++exponent;
    }
    if (exponent < 0 || int64_t(digits.size()) + exponent > 19) return std::nullopt;
    digits.append(size_t(exponent), '0');
    uint64_t magnitude = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (r.ec != std::errc()) return std::nullopt;
    const uint64_t limit = uint64_t(INT64_MAX) + (negative ? 1 : 0);
    if (magnitude > limit) return std::nullopt;
    if (negative) return magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(magnitude);
    return int64_t(magnitude);
  }

  // Reads the rest of a string after its opening quote.
  bool readString(std::string& out) {
    bool afterEscape = false;
    for (;;) {
      const unsigned char* run = p_;
      while (p_ != end_ && *p_ >= 0x20 && *p_ != '"' && *p_ != '\\' && *p_ < 0x80) ++p_;
      out.append(reinterpret_cast<const char*>(run), size_t(p_ - run));
      if (p_ != run) afterEscape = false;
      if (p_ == end_) {
        // The lenient dialect reads the text as zero-terminated: the end is
        // a raw NUL, unless it comes straight after an escape.
        if (lenient_ && !afterEscape)
          fail(JsonCode::ControlCharacter, "Unescaped control character '0x0'");
        else
          fail(JsonCode::PrematureEnd, "Unexpected EOF while parsing string");
        return false;
      }
      unsigned char c = *p_;
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c >= 0x80) {
        size_t n = utf8SequenceLength(p_, end_);
        if (n == 0) {
          fail(JsonCode::BadUnicode, "Broken unicode character");
          return false;
        }
        out.append(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        afterEscape = false;
        continue;
      }
      if (c < 0x20) {
        fail(JsonCode::ControlCharacter, plat::format("Unescaped control character '0x%x'", unsigned(c)));
        return false;
      }
      // A backslash.
      ++p_;
      if (p_ == end_) {
        if (lenient_)
          fail(JsonCode::BadEscape, "Illegal escape sequence '0x0'");
        else
          fail(JsonCode::PrematureEnd, "Unexpected EOF while parsing string");
        return false;
      }
      afterEscape = true;
      unsigned char e = *p_++;
      switch (e) {
        case '"': case '\\': case '/': out.push_back(char(e)); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          uint32_t cp;
          if (!readUnicodeEscape(cp)) {
            if (lenient_) fail(JsonCode::BadUnicode, "Broken unicode character");
            return false;
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          fail(JsonCode::BadEscape, plat::format("Illegal escape sequence '0x%x'", unsigned(e)));
          return false;
      }
    }
  }

  bool readHexQuad(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ == end_ && !lenient_) {
        fail(JsonCode::BadUnicode, "Missing hex quad");
        return false;
      }
      int d = p_ == end_ ? -1 : hexValue(*p_);
      if (d < 0) {
        fail(JsonCode::BadUnicode, "Missing hex digit in quad");
        return false;
      }
      ++p_;
      v = v * 16 + uint32_t(d);
    }
    return true;
  }

  // After "\u": one character, or a surrogate pair joined into one.
  bool readUnicodeEscape(uint32_t& cp) {
    uint32_t hi;
    if (!readHexQuad(hi)) {
      if (lenient_) fail(JsonCode::BadUnicode, "Missing hex quad");
      return false;
    }
    if (hi < 0xD800 || hi > 0xDFFF) {
      cp = hi;
      return true;
    }
    if (hi >= 0xDC00) {
      fail(JsonCode::BadUnicode, "Invalid high character in surrogate pair");
      return false;
    }
    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
      fail(JsonCode::BadUnicode, "Missing low character in surrogate pair");
      return false;
    }
    p_ += 2;
    uint32_t lo;
    if (!readHexQuad(lo)) {
      if (lenient_) fail(JsonCode::BadUnicode, "Missing low character in surrogate pair");
      return false;
    }
    if (lo < 0xDC00 || lo > 0xDFFF) {
      fail(JsonCode::BadUnicode, "Invalid low surrogate char");
      return false;
    }
    cp = 0x10000 + (hi - 0xD800) * 0x400 + (lo - 0xDC00);
    return true;
  }

  JsonBase& errors_;
  bool lenient_;
  const unsigned char* p_;
  const unsigned char* end_;
  unsigned maxDepth_;
  std::vector<Frame> stack_;
};

}  // namespace

std::optional<plat::Value> JsonParser::objectWithString(std::optional<std::string_view> text) {
  return parse(text, false);
}

std::optional<plat::Value> JsonParser::fragmentWithString(std::optional<std::string_view> text) {
  return parse(text, true);
}

std::optional<plat::Value> JsonParser::parse(std::optional<std::string_view> text, bool allowScalar) {
  clearErrorTrace();
  if (!text) {
    addErrorWithCode(JsonErrorCode::NoInput, "Input was 'nil'");
    return std::nullopt;
  }
  // The text ends at its first NUL, as a C string would.
  std::string_view t = *text;
  if (auto nul = t.find('\0'); nul != std::string_view::npos) t = t.substr(0, nul);
  auto value = Reader(*this, t, maxDepth_).run();
  if (!value) return std::nullopt;
  if (!allowScalar && !value->isArray() && !value->isDictionary()) {
    addErrorWithCode(JsonErrorCode::FragmentNotContainer, "Valid fragment, but not JSON");
    return std::nullopt;
  }
  return value;
}

}  // namespace net
