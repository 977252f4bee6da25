#pragma once
// The picker's texts come from the bundle's "text" strings table.

#include <string>

#include "platform/store/Bundle.h"

inline std::string localized(const std::string& key) {
  return plat::Bundle::main().localizedString(key, "", "text");
}
