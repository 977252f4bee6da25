/*
 * Parses ".strings" text with a Reader that walks the text by index and counts lines for its error
 * messages. parseStrings repeats key, '=', value, ';' with skipSpace between them until only space
 * and comments remain. A failing step leaves its reason in why, and the first failure ends parsing
 * with that reason and the line. A key given twice keeps its last value.
 */
#include "platform/store/StringsTable.h"

#include <cctype>

#include "platform/store/AtomicFile.h"

namespace plat {

namespace {

// Writes a code point as 1 to 4 UTF-8 bytes, chosen by its range. For example, U+00E9 becomes C3
// A9.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

class Reader {
 public:
  explicit Reader(const std::string& t) : t_(t) {}
  std::string why;
  // Counts every newline passed, including those inside comments and quoted strings, so an error
  // names the line where reading stopped.
  size_t line = 1;

  // Fails only on a block comment that never ends. A line comment stops before its newline, which
  // the next round then counts.
  bool skipSpace() {
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (c == '\n') {
        ++line;
        ++i_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++i_;
      } else if (t_.compare(i_, 2, "//") == 0) {
        while (i_ < t_.size() && t_[i_] != '\n') ++i_;
      } else if (t_.compare(i_, 2, "/*") == 0) {
        size_t end = t_.find("*/", i_ + 2);
        if (end == std::string::npos) {
          why = "unterminated comment";
          return false;
        }
        for (size_t k = i_; k < end; ++k)
          if (t_[k] == '\n') ++line;
        i_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }
  bool atEnd() const { return i_ >= t_.size(); }
  bool expect(char c) {
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    why = std::string("expected '") + c + "'";
    return false;
  }
  // A bare token is a run of letters, digits and "_.-/:"; an empty run is an error.
  std::optional<std::string> token() {
    if (i_ < t_.size() && t_[i_] == '"') return quoted();
    size_t start = i_;
    while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || std::string("_.-/:").find(t_[i_]) != std::string::npos))
      ++i_;
    if (start == i_) {
      why = "expected a string";
      return std::nullopt;
    }
    return t_.substr(start, i_ - start);
  }

 private:
  std::optional<std::string> quoted() {
    std::string out;
    ++i_;
    while (i_ < t_.size()) {
      char c = t_[i_++];
      if (c == '"') return out;
      if (c == '\n') ++line;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character ends the loop, which reports an unterminated string.
      if (i_ >= t_.size()) break;
      char e = t_[i_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'U':
        case 'u': {
          // Reads exactly four hex digits and advances i_ as it goes, so a failure leaves i_
          // moved.
          auto hex4 = [&](uint32_t& v) {
            if (i_ + 4 > t_.size()) return false;
            v = 0;
            for (int k = 0; k < 4; ++k) {
              char h = t_[i_++];
              if (!std::isxdigit(static_cast<unsigned char>(h))) return false;
              v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
            }
            return true;
          };
          uint32_t cp;
          if (!hex4(cp)) {
            why = "bad \\U escape";
            return std::nullopt;
          }
          // A high surrogate followed by a \U low surrogate is joined. For example, \UD83D\UDE00
          // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If the pair does not join, i_ goes
          // back to save and the second escape is read on its own.
          if (cp >= 0xD800 && cp < 0xDC00 && t_.compare(i_, 2, "\\U") == 0) {
            size_t save = i_;
            i_ += 2;
            uint32_t lo;
            if (hex4(lo) && lo >= 0xDC00 && lo < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            else i_ = save;
          }
          appendUtf8(out, cp);
          break;
        }
        default: out += e; break;
      }
    }
    why = "unterminated string";
    return std::nullopt;
  }
  const std::string& t_;
  size_t i_ = 0;
};

}  // namespace

Result<StringsTable> parseStrings(const std::string& text) {
  Reader r(text);
  StringsTable table;
  auto fail = [&]() -> Result<StringsTable> {
    return Error::withDescription("VXStringsErrorDomain", 1,
                                  "Strings: " + r.why + " at line " + std::to_string(r.line));
  };
  for (;;) {
    if (!r.skipSpace()) return fail();
    if (r.atEnd()) break;
    auto key = r.token();
    if (!key) return fail();
    if (!r.skipSpace()) return fail();
    if (!r.expect('=')) return fail();
    if (!r.skipSpace()) return fail();
    auto value = r.token();
    if (!value) return fail();
    if (!r.skipSpace()) return fail();
    if (!r.expect(';')) return fail();
    table[*key] = *value;
  }
  return table;
}

Result<StringsTable> loadStrings(const std::string& path) {
  if (!fileExists(path)) return StringsTable{};
  auto text = VX_TRY(readFile(path));
  return parseStrings(text);
}

}  // namespace plat
