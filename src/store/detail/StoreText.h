#pragma once
// The store screens' user-visible texts: the main bundle's localisation with
// an empty default and no table.

#include <string>

#include "platform/store/Bundle.h"

namespace store::detail {

inline std::string storeText(const std::string& key) { return plat::Bundle::main().localizedString(key, ""); }

}  // namespace store::detail
