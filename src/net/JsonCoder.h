#pragma once
// Facade over one reader and one writer. On failure the facade's trace
// becomes a copy of the worker's, and the result carries the trace's last
// error. The reader's depth limit starts at 512; in the Dropbox dialect the
// limit binds the writer as well.

#include <optional>
#include <string>
#include <string_view>

#include "net/JsonBase.h"
#include "net/JsonParser.h"
#include "net/JsonWriter.h"
#include "platform/core/Result.h"

namespace net {

class JsonCoder : public JsonBase {
 public:
  explicit JsonCoder(JsonDialect dialect = JsonDialect::Strict);

  plat::Result<plat::Value> objectWithString(std::optional<std::string_view> text);
  plat::Result<plat::Value> fragmentWithString(std::optional<std::string_view> text);
  plat::Result<plat::Value> objectWithString(std::optional<std::string_view> text, bool allowScalar);
  plat::Result<std::string> stringWithObject(const plat::Value& value);
  plat::Result<std::string> stringWithFragment(const plat::Value& value);
  plat::Result<std::string> stringWithObject(const plat::Value& value, bool allowScalar);

  unsigned maxDepth() const { return parser_.maxDepth(); }
  void setMaxDepth(unsigned d);
  bool humanReadable() const { return writer_.humanReadable(); }
  void setHumanReadable(bool on) { writer_.setHumanReadable(on); }
  bool sortKeys() const { return writer_.sortKeys(); }
  void setSortKeys(bool on) { writer_.setSortKeys(on); }

  JsonParser& jsonParser() { return parser_; }
  JsonWriter& jsonWriter() { return writer_; }

 private:
  // Copies the worker's trace and gives its last error.
  plat::Error takeTrace(const JsonBase& worker);
  JsonParser parser_;
  JsonWriter writer_;
};

}  // namespace net
