#pragma once
// One-shot JSON reading and writing in the Dropbox dialect. Each makes a
// reader or writer with the default settings, runs it once and, on failure,
// logs the error trace and gives nothing. Any thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace share::oauth {

// A dictionary or array.
std::optional<plat::Value> JSONValue(std::optional<std::string_view> text);
// Any value.
std::optional<plat::Value> JSONFragmentValue(std::optional<std::string_view> text);
// Text of a dictionary or array.
std::optional<std::string> JSONRepresentation(const plat::Value& value);
// Text of any value.
std::optional<std::string> JSONFragment(const plat::Value& value);

}  // namespace share::oauth
