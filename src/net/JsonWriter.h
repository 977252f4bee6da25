#pragma once
// JSON writer for dictionaries, arrays, strings, numbers, booleans and null.
// Dates and data are not JSON and fail with code 1. Nesting costs heap, not
// stack: any depth the parser accepts can be written back, unless a depth
// limit is set (none unless set), beyond which it fails with "Nested too
// deep". Pure, any thread.

#include <cstddef>
#include <optional>
#include <string>

#include "net/JsonBase.h"
#include "net/JsonProxy.h"
#include "platform/core/Value.h"

namespace net {

class JsonWriter : public JsonBase {
 public:
  // A dictionary or array; anything else fails with "Not valid type for JSON".
  std::optional<std::string> stringWithObject(const plat::Value& value);
  // Any supported value.
  std::optional<std::string> stringWithFragment(const plat::Value& value);
  // The proxy's value in its place; for `stringWithObject` a proxy whose
  // value is no dictionary or array, or fails to write, fails with "Not
  // valid type for JSON".
  std::optional<std::string> stringWithObject(const JsonProxy& proxy);
  std::optional<std::string> stringWithFragment(const JsonProxy& proxy);

  // 0 (the default) is no limit.
  unsigned maxDepth() const { return maxDepth_; }
  void setMaxDepth(unsigned depth) { maxDepth_ = depth; }

  bool humanReadable() const { return humanReadable_; }
  void setHumanReadable(bool on) { humanReadable_ = on; }
  // Dictionaries keep their keys in byte order whatever this says; the
  // switch stays for callers that set it.
  bool sortKeys() const { return sortKeys_; }
  void setSortKeys(bool on) { sortKeys_ = on; }

 private:
  class TextBuffer;
  std::optional<std::string> write(const plat::Value& value, bool allowScalar);
  bool appendValue(const plat::Value& value, TextBuffer& out);
  bool appendScalar(const plat::Value& value, TextBuffer& out);
  void appendString(const std::string& s, TextBuffer& out);
  void appendIndent(TextBuffer& out, unsigned depth);

  unsigned maxDepth_ = 0;
  size_t lastLength_ = 0;  // of the last text written
  bool humanReadable_ = false;
  bool sortKeys_ = false;
};

}  // namespace net
