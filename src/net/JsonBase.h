#pragma once
// Common base of the JSON reader and writer: a trace of the errors of the
// last operation. Each new error records the previous last error as its
// underlying error, so the trace reads from the cause outwards.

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

class JsonBase {
 public:
  virtual ~JsonBase() = default;
  // Empty when nothing failed since the last clear.
  const std::vector<plat::Error>& errorTrace() const { return trace_; }
  void addErrorWithCode(JsonErrorCode code, const std::string& description);
  void clearErrorTrace() { trace_.clear(); }

 protected:
  void setErrorTrace(std::vector<plat::Error> trace) { trace_ = std::move(trace); }

 private:
  std::vector<plat::Error> trace_;
};

}  // namespace net
