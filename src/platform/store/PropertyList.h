#pragma once
// XML property lists: the text form of the bundle's info file, the user
// defaults and the secret store. Reading never loads external entities or
// touches the network.

#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace plat {

inline constexpr const char* kPropertyListErrorDomain = "VXPropertyListErrorDomain";

std::string writePropertyList(const Value& root);
// The root value, or an error when the text is not a well-formed property list.
Result<Value> readPropertyList(const std::string& text);
// The same, read from a file first.
Result<Value> readPropertyListFile(const std::string& path);

}  // namespace plat
