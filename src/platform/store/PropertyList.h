#pragma once
// XML property lists: the text form of the bundle's info file, the user
// defaults and the secret store. Reading never loads external entities or
// touches the network.

#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Value.h"

namespace plat {

inline constexpr const char* kPropertyListErrorDomain = "VXPropertyListErrorDomain";

std::string writePropertyList(const Value& root);
// Nullopt with `error` set when the text is not a well-formed property list.
std::optional<Value> readPropertyList(const std::string& text, Error* error = nullptr);

}  // namespace plat
