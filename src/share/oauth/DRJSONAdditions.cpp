/*
 * Provides the one-shot JSON entry points. Each builds a fresh Dropbox-dialect parser or writer
 * and runs it once. On failure it logs the operation name and the worker's error trace, then
 * passes the empty result on.
 */
#include "share/oauth/DRJSONAdditions.h"

#include "platform/core/Log.h"
#include "share/oauth/DRJsonParser.h"
#include "share/oauth/DRJsonWriter.h"

namespace share::oauth {
namespace {

// Collects the description of each error in the trace into an array and prints that array's
// description as one string.
std::string traceText(const net::JsonBase& worker) {
  plat::Array errors;
  for (const auto& e : worker.errorTrace()) errors.push_back(e.description());
  return plat::Value(std::move(errors)).description();
}

template <typename T>
std::optional<T> logged(std::optional<T> result, const net::JsonBase& worker, const char* operation) {
  // For example, a failed JSONValue logs "-JSONValue failed. Error trace is: …" and still returns
  // nullopt.
  if (!result) plat::logf("-%@ failed. Error trace is: %@", operation, traceText(worker));
  return result;
}

}  // namespace

std::optional<plat::Value> JSONValue(std::optional<std::string_view> text) {
  DRJsonParser parser;
  return logged(parser.objectWithString(text), parser, "JSONValue");
}

std::optional<plat::Value> JSONFragmentValue(std::optional<std::string_view> text) {
  DRJsonParser parser;
  return logged(parser.fragmentWithString(text), parser, "JSONFragmentValue");
}

std::optional<std::string> JSONRepresentation(const plat::Value& value) {
  DRJsonWriter writer;
  return logged(writer.stringWithObject(value), writer, "JSONRepresentation");
}

std::optional<std::string> JSONFragment(const plat::Value& value) {
  DRJsonWriter writer;
  return logged(writer.stringWithFragment(value), writer, "JSONFragment");
}

}  // namespace share::oauth
