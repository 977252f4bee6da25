#pragma once
// JSON writer for dictionaries, arrays, strings, numbers, booleans and null.
// Dates and data are not JSON and fail with code 1. Nesting costs heap, not
// stack: any depth the parser accepts can be written back. Pure, any thread.

#include <optional>
#include <string>

#include "net/JsonBase.h"
#include "platform/core/Value.h"

namespace net {

class JsonWriter : public JsonBase {
 public:
  // A dictionary or array; anything else fails with "Not valid type for JSON".
  std::optional<std::string> stringWithObject(const plat::Value& value);
  // Any supported value.
  std::optional<std::string> stringWithFragment(const plat::Value& value);

  bool humanReadable() const { return humanReadable_; }
  void setHumanReadable(bool on) { humanReadable_ = on; }
  // Dictionaries keep their keys in byte order whatever this says; the
  // switch stays for callers that set it.
  bool sortKeys() const { return sortKeys_; }
  void setSortKeys(bool on) { sortKeys_ = on; }

 private:
  std::optional<std::string> write(const plat::Value& value, bool allowScalar);
  bool appendValue(const plat::Value& value, std::string& out);
  bool appendScalar(const plat::Value& value, std::string& out);
  void appendString(const std::string& s, std::string& out);
  void appendIndent(std::string& out, unsigned depth);

  bool humanReadable_ = false;
  bool sortKeys_ = false;
};

}  // namespace net
