#pragma once
// Common base of the JSON reader and writer: a trace of the errors of the
// last operation. Each new error records the previous last error as its
// underlying error, so the trace reads from the cause outwards.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Error.h"

namespace net {

inline constexpr const char* kJsonErrorDomain = "org.vexlo.JSON";

enum class JsonErrorCode : long {
  Unsupported = 1,
  BadNumber = 2,
  Parse = 3,
  FragmentNotContainer = 4,
  ControlCharacter = 5,
  BadUnicode = 6,
  TooDeep = 7,
  BadEscape = 8,
  TrailingComma = 9,
  TrailingGarbage = 10,
  PrematureEnd = 11,
  NoInput = 12,
};

// The two dialects of the one reader and writer. `Strict` is RFC 4627 as
// the store and the release-notes lookup read it. `Dropbox` is what the
// Dropbox client's replies were written against: the comma between members
// and elements is optional, a string cut off by the end of the input is a
// raw control character (code 5, byte 0) unless the cut follows an escape,
// a bad \u escape adds "Broken unicode character" to its cause, and numbers
// are exact: an integral value that fits 64 bits (1E+2 included) reads as an
// integer, any other as a real.
enum class JsonDialect : std::uint8_t { Strict, Dropbox };

class JsonBase {
 public:
  virtual ~JsonBase() = default;
  JsonDialect dialect() const { return dialect_; }
  void setDialect(JsonDialect d) { dialect_ = d; }
  // Empty when nothing failed since the last clear.
  const std::vector<plat::Error>& errorTrace() const { return trace_; }
  void addErrorWithCode(JsonErrorCode code, const std::string& description);
  void clearErrorTrace() { trace_.clear(); }

 protected:
  void setErrorTrace(std::vector<plat::Error> trace) { trace_ = std::move(trace); }

 private:
  std::vector<plat::Error> trace_;
  JsonDialect dialect_ = JsonDialect::Strict;
};

}  // namespace net
