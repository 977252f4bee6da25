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
#include <iterator>
#include <optional>
#include <string>
#include <utility>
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

// True for the bytes a string may hold as they stand: printable ASCII other
// than the quote and the backslash.
constexpr bool isPlainByte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// Whether any of the eight bytes in `w` is not plain. Exact for "no": a word
// it calls plain is plain; a word it flags may still be (the byte loop decides).
bool wordHasSpecialByte(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  auto hasZeroByte = [](uint64_t v) { return (v - ones) & ~v & highs; };
  const uint64_t below20 = (w - ones * 0x20) & ~w & highs;
  return ((below20 | hasZeroByte(w ^ (ones * '"')) | hasZeroByte(w ^ (ones * '\\'))) | (w & highs)) != 0;
}

// A container being read. Frames above the open ones stay allocated, so
// their element vectors and key strings keep their capacity for the next
// container at that depth.
//
// The container is made when it opens and each member when its key is
// read, before the value it holds, so a document's tree lies in memory in
// the order it is read: whoever walks it front to back (the writer above
// all) goes forward through memory that the processor fetches ahead,
// instead of jumping from each container's end back to its first member.
// Writing a parsed 20 MB catalogue takes about two thirds of the time it
// took when containers were made at their end.
struct Frame {
  bool object = false;
  plat::Value container;
  plat::Dictionary* dict = nullptr;  // the members of `container`, when it is an object
  plat::Value* member = nullptr;     // the member whose value is being read, made with its key
  plat::Array items;  // elements read so far; the array's storage is made at its end, at its final size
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
    if (!readValue()) return std::nullopt;
    skipSpace();
    if (p_ != end_) {
      fail(JsonCode::TrailingGarbage, "Garbage after JSON");
      return std::nullopt;
    }
    return std::move(root_);
  }

 private:
  void fail(JsonCode code, const std::string& message) { errors_.addErrorWithCode(code, message); }

  void skipSpace() {
    while (p_ != end_ && isSpace(*p_)) ++p_;
  }

  Frame& top() { return stack_[depth_ - 1]; }

  // Adds the context message of every open frame, innermost first.
  // `topValueFailed` says whether the top frame was reading a value (its
  // context applies) or failed in its own structure (it does not).
  void unwind(bool topValueFailed) {
    for (size_t i = depth_; i-- > 0;) {
      bool applies = topValueFailed || i + 1 < depth_;
      if (!applies) continue;
      if (stack_[i].object)
        fail(JsonCode::Parse, plat::format("Object value expected for key: %@", stack_[i].key));
      else
        fail(JsonCode::Parse, "Expected value while parsing array");
    }
  }

  // Puts a finished value where it belongs: the open container's next
  // element or member, or the result. Builds the value in place from `v`.
  template <typename T>
  void attach(T&& v) {
    if (depth_ == 0) {
      root_ = plat::Value(std::forward<T>(v));
    } else if (Frame& f = top(); f.object) {
      *f.member = plat::Value(std::forward<T>(v));
    } else {
      f.items.emplace_back(std::forward<T>(v));
    }
  }

  bool openContainer(bool object) {
    if (maxDepth_ != 0 && depth_ + 1 > maxDepth_) {
      fail(JsonCode::TooDeep, "Nested too deep");
      return false;
    }
    ++p_;
    if (depth_ == stack_.size()) stack_.emplace_back();
    Frame& f = stack_[depth_++];
    f.object = object;
    if (object) {
      f.container = plat::Value(plat::Dictionary{});
      f.dict = &f.container.dictionary();
    } else {
      f.container = plat::Value(plat::Array{});
    }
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
    std::string& key = top().key;
    key.clear();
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
    // The member is made before its value, which it is followed by in
    // memory; a repeated key keeps its place and takes the last value.
    Frame& f = top();
    f.member = &f.dict->try_emplace(f.key).first->second;
    return true;
  }

  // Reads one value; the result is in root_.
  bool readValue() {
    for (;;) {
      // Expecting a value.
      skipSpace();
      if (p_ == end_) {
        fail(JsonCode::PrematureEnd, "Unexpected end of string");
        unwind(true);
        return false;
      }
      unsigned char c = *p_;
      if (c == '[' || c == '{') {
        bool object = c == '{';
        if (!openContainer(object)) {
          unwind(true);
          return false;
        }
        skipSpace();
        if (p_ != end_ && *p_ == (object ? '}' : ']')) {
          ++p_;
          closeTop();
        } else if (p_ == end_) {
          fail(JsonCode::PrematureEnd, object ? "End of input while parsing object" : "End of input while parsing array");
          unwind(false);
          return false;
        } else if (object) {
          if (!readKey()) {
            unwind(false);
            return false;
          }
          continue;
        } else {
          continue;
        }
      } else if (!readScalar()) {
        unwind(true);
        return false;
      }

      // Read separators and close containers until one wants another element.
      for (;;) {
        if (depth_ == 0) return true;
        Frame& f = top();
        skipSpace();
        char close = f.object ? '}' : ']';
        if (p_ != end_ && *p_ == ',') {
          ++p_;
          skipSpace();
          if (p_ != end_ && *p_ == close) {
            fail(JsonCode::TrailingComma,
                 f.object ? "Trailing comma disallowed in object" : "Trailing comma disallowed in array");
            unwind(false);
            return false;
          }
          if (p_ == end_) {
            fail(JsonCode::PrematureEnd, f.object ? "End of input while parsing object" : "End of input while parsing array");
            unwind(false);
            return false;
          }
          if (f.object && !readKey()) {
            unwind(false);
            return false;
          }
          break;  // next element
        }
        if (p_ != end_ && *p_ == close) {
          ++p_;
          closeTop();
          continue;
        }
        if (p_ != end_ && lenient_) {
          // The comma is optional: whatever follows is the next element.
          if (f.object && !readKey()) {
            unwind(false);
            return false;
          }
          break;
        }
        if (p_ == end_) {
          fail(JsonCode::PrematureEnd, f.object ? "End of input while parsing object" : "End of input while parsing array");
        } else {
          fail(JsonCode::Parse, f.object ? "Expected ',' or '}' after object member" : "Expected ',' or ']' after array element");
        }
        unwind(false);
        return false;
      }
    }
  }

  // Ends the container on top and attaches it to the one below.
  void closeTop() {
    Frame& f = top();
    --depth_;
    if (!f.object) {
      f.container.array().assign(std::make_move_iterator(f.items.begin()), std::make_move_iterator(f.items.end()));
      f.items.clear();
    }
    f.dict = nullptr;
    f.member = nullptr;
    attach(std::move(f.container));
  }

  bool readScalar() {
    unsigned char c = *p_;
    switch (c) {
      case '"':
        ++p_;
        return readStringValue();
      case 't':
        return readLiteral("true", true);
      case 'f':
        return readLiteral("false", false);
      case 'n':
        return readLiteral("null", nullptr);
      case '+':
        fail(JsonCode::BadNumber, "Leading + disallowed in number");
        return false;
      default:
        if (c == '-' || isDigit(c)) return readNumber();
        fail(JsonCode::Parse, "Unrecognised leading character");
        return false;
    }
  }

  template <typename T>
  bool readLiteral(const char* word, T v) {
    size_t n = std::strlen(word);
    if (size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0) {
      fail(JsonCode::Parse, plat::format("Expected '%@'", std::string(word)));
      return false;
    }
    p_ += n;
    attach(v);
    return true;
  }

  bool readNumber() {
    const unsigned char* start = p_;
    const unsigned char *intBegin = nullptr, *intEnd = nullptr, *fracBegin = nullptr, *fracEnd = nullptr;
    const unsigned char* expBegin = nullptr;
    bool integral = true;
    if (*p_ == '-') ++p_;
    if (p_ == end_ || !isDigit(*p_)) {
      fail(JsonCode::BadNumber, "No digits after initial minus");
      return false;
    }
    intBegin = p_;
    if (*p_ == '0') {
      ++p_;
      if (p_ != end_ && isDigit(*p_)) {
        fail(JsonCode::BadNumber, "Leading 0 disallowed in number");
        return false;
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
        return false;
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
        return false;
      }
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    const char* b = reinterpret_cast<const char*>(start);
    const char* e = reinterpret_cast<const char*>(p_);
    if (lenient_) {
      if (auto exact = exactInteger(*start == '-', intBegin, intEnd, fracBegin, fracEnd, expBegin, p_)) {
        attach(static_cast<long long>(*exact));
        return true;
      }
    } else if (integral) {
      int64_t i = 0;
      auto r = std::from_chars(b, e, i);
      if (r.ec == std::errc() && r.ptr == e) {
        attach(static_cast<long long>(i));
        return true;
      }
    }
    if (auto quick = shortDecimal(*start == '-', intBegin, intEnd, fracBegin, fracEnd, expBegin, p_)) {
      attach(*quick);
      return true;
    }
    double d = 0;
    auto r = std::from_chars(b, e, d);
    if (r.ec != std::errc() || r.ptr != e) {
      fail(JsonCode::BadNumber, "Failed creating decimal instance");
      return false;
    }
    attach(d);
    return true;
  }

  // The value of a decimal of at most 15 significant digits whose power of
  // ten is within 22 either way, where the digits and the power are both
  // exact doubles: one multiplication or division rounds once, to the same
  // double the full conversion gives. Nothing for any other number.
  static std::optional<double> shortDecimal(bool negative, const unsigned char* intBegin, const unsigned char* intEnd,
                                            const unsigned char* fracBegin, const unsigned char* fracEnd,
                                            const unsigned char* expBegin, const unsigned char* numberEnd) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const size_t fracDigits = fracBegin ? size_t(fracEnd - fracBegin) : 0;
    if (size_t(intEnd - intBegin) + fracDigits > 15) return std::nullopt;
    uint64_t m = 0;
    for (const unsigned char* d = intBegin; d != intEnd; ++d) m = m * 10 + (*d - '0');
    for (const unsigned char* d = fracBegin; d != fracEnd; ++d) m = m * 10 + (*d - '0');
    int exponent = 0;
    if (expBegin) {
      bool expNegative = *expBegin == '-';
      const unsigned char* d = expBegin + ((*expBegin == '-' || *expBegin == '+') ? 1 : 0);
      if (numberEnd - d > 3) return std::nullopt;
      for (; d != numberEnd; ++d) exponent = exponent * 10 + (*d - '0');
      if (expNegative) exponent = -exponent;
    }
    exponent -= int(fracDigits);
    if (exponent < -22 || exponent > 22) return std::nullopt;
    double v = double(m);
    v = exponent < 0 ? v / kPowers[-exponent] : v * kPowers[exponent];
    return negative ? -v : v;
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

  // Skips the plain bytes from p_: eight at a time while a whole word is
  // plain, then one at a time.
  void skipPlain() {
    while (end_ - p_ >= 8) {
      uint64_t w;
      std::memcpy(&w, p_, 8);
      if (wordHasSpecialByte(w)) break;
      p_ += 8;
    }
    while (p_ != end_ && isPlainByte(*p_)) ++p_;
  }

  // A string value after its opening quote. One with nothing to decode is
  // made straight from the text, at its final size.
  bool readStringValue() {
    const unsigned char* run = p_;
    skipPlain();
    if (p_ != end_ && *p_ == '"') {
      ++p_;
      attach(std::string(reinterpret_cast<const char*>(run), size_t(p_ - 1 - run)));
      return true;
    }
    p_ = run;
    scratch_.clear();
    if (!readString(scratch_)) return false;
    attach(std::string(scratch_));
    return true;
  }

  // Reads the rest of a string after its opening quote, appending to `out`.
  bool readString(std::string& out) {
    bool afterEscape = false;
    for (;;) {
      const unsigned char* run = p_;
      skipPlain();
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
  size_t depth_ = 0;  // frames [0, depth_) are open
  plat::Value root_;
  std::string scratch_;  // a string with escapes, decoded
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
