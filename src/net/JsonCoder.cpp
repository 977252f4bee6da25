#include "net/JsonCoder.h"

namespace net {

JsonCoder::JsonCoder() { parser_.setMaxDepth(JsonParser::kDefaultMaxDepth); }

void JsonCoder::takeTrace(const JsonBase& worker, plat::Error* error) {
  setErrorTrace(worker.errorTrace());
  if (error && !worker.errorTrace().empty()) *error = worker.errorTrace().back();
}

std::optional<plat::Value> JsonCoder::objectWithString(std::optional<std::string_view> text, plat::Error* error) {
  return objectWithString(text, false, error);
}

std::optional<plat::Value> JsonCoder::fragmentWithString(std::optional<std::string_view> text, plat::Error* error) {
  return objectWithString(text, true, error);
}

std::optional<plat::Value> JsonCoder::objectWithString(std::optional<std::string_view> text, bool allowScalar,
                                                       plat::Error* error) {
  clearErrorTrace();
  auto v = allowScalar ? parser_.fragmentWithString(text) : parser_.objectWithString(text);
  if (!v) takeTrace(parser_, error);
  return v;
}

std::optional<std::string> JsonCoder::stringWithObject(const plat::Value& value, plat::Error* error) {
  return stringWithObject(value, false, error);
}

std::optional<std::string> JsonCoder::stringWithFragment(const plat::Value& value, plat::Error* error) {
  return stringWithObject(value, true, error);
}

std::optional<std::string> JsonCoder::stringWithObject(const plat::Value& value, bool allowScalar,
                                                       plat::Error* error) {
  clearErrorTrace();
  auto s = allowScalar ? writer_.stringWithFragment(value) : writer_.stringWithObject(value);
  if (!s) takeTrace(writer_, error);
  return s;
}

}  // namespace net
