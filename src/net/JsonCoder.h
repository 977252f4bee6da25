#pragma once
// Facade over one reader and one writer. On failure the facade's trace
// becomes a copy of the worker's, and `error` (when given) receives the
// trace's last error. The reader's depth limit starts at 512.

#include <optional>
#include <string>
#include <string_view>

#include "net/JsonBase.h"
#include "net/JsonParser.h"
#include "net/JsonWriter.h"

namespace net {

class JsonCoder : public JsonBase {
 public:
  JsonCoder();

  std::optional<plat::Value> objectWithString(std::optional<std::string_view> text, plat::Error* error = nullptr);
  std::optional<plat::Value> fragmentWithString(std::optional<std::string_view> text, plat::Error* error = nullptr);
  std::optional<plat::Value> objectWithString(std::optional<std::string_view> text, bool allowScalar,
                                              plat::Error* error);
  std::optional<std::string> stringWithObject(const plat::Value& value, plat::Error* error = nullptr);
  std::optional<std::string> stringWithFragment(const plat::Value& value, plat::Error* error = nullptr);
  std::optional<std::string> stringWithObject(const plat::Value& value, bool allowScalar, plat::Error* error);

  unsigned maxDepth() const { return parser_.maxDepth(); }
  void setMaxDepth(unsigned d) { parser_.setMaxDepth(d); }
  bool humanReadable() const { return writer_.humanReadable(); }
  void setHumanReadable(bool on) { writer_.setHumanReadable(on); }
  bool sortKeys() const { return writer_.sortKeys(); }
  void setSortKeys(bool on) { writer_.setSortKeys(on); }

  JsonParser& jsonParser() { return parser_; }
  JsonWriter& jsonWriter() { return writer_; }

 private:
  void takeTrace(const JsonBase& worker, plat::Error* error);
  JsonParser parser_;
  JsonWriter writer_;
};

}  // namespace net
