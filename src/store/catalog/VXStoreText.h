#pragma once
// The store's user-visible texts: the main bundle's localisation with an
// empty default and no table. Shared by the catalogue's failure texts and
// the store screens.

#include <string>

#include "platform/store/Bundle.h"

namespace store {

inline std::string storeText(const std::string& key) { return plat::Bundle::main().localizedString(key, ""); }

}  // namespace store
