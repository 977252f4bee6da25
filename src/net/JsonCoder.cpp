/*
 * Routes each read or write to the owned parser or writer after clearing its own trace, and on
 * failure copies that worker's trace and returns the last error it holds. The constructor gives
 * both workers the facade's dialect and sets the reader's depth limit, which the Dropbox dialect
 * also gives the writer.
 */
#include "net/JsonCoder.h"

namespace net {

JsonCoder::JsonCoder(JsonDialect dialect) {
  setDialect(dialect);
  parser_.setDialect(dialect);
  writer_.setDialect(dialect);
  setMaxDepth(JsonParser::kDefaultMaxDepth);
}

void JsonCoder::setMaxDepth(unsigned d) {
  parser_.setMaxDepth(d);
  // In the Strict dialect the writer keeps its own limit.
  if (dialect() == JsonDialect::Dropbox) writer_.setMaxDepth(d);
}

plat::Error JsonCoder::takeTrace(const JsonBase& worker) {
  setErrorTrace(worker.errorTrace());
  if (!worker.errorTrace().empty()) return worker.errorTrace().back();
  // Only reached if a worker failed without recording any error; code 0 lies outside the
  // JsonErrorCode values.
  return plat::Error::withDescription(kJsonErrorDomain, 0, "JSON: failed without a reason");
}

plat::Result<plat::Value> JsonCoder::objectWithString(std::optional<std::string_view> text) {
  return objectWithString(text, false);
}

plat::Result<plat::Value> JsonCoder::fragmentWithString(std::optional<std::string_view> text) {
  return objectWithString(text, true);
}

plat::Result<plat::Value> JsonCoder::objectWithString(std::optional<std::string_view> text, bool allowScalar) {
  clearErrorTrace();
  auto v = allowScalar ? parser_.fragmentWithString(text) : parser_.objectWithString(text);
  if (!v) return takeTrace(parser_);
  return std::move(*v);
}

plat::Result<std::string> JsonCoder::stringWithObject(const plat::Value& value) { return stringWithObject(value, false); }

plat::Result<std::string> JsonCoder::stringWithFragment(const plat::Value& value) { return stringWithObject(value, true); }

plat::Result<std::string> JsonCoder::stringWithObject(const plat::Value& value, bool allowScalar) {
  clearErrorTrace();
  auto s = allowScalar ? writer_.stringWithFragment(value) : writer_.stringWithObject(value);
  if (!s) return takeTrace(writer_);
  return std::move(*s);
}

}  // namespace net
