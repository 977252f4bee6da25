#pragma once
// The camera screens' user-visible texts: the "text" table of the bundle
// (English key as fallback) and the application's bundle name for "%@".
#include <string>

#include "platform/store/Bundle.h"

namespace camera::detail {

inline std::string cameraText(const std::string& key) { return plat::Bundle::main().localizedString(key, "", "text"); }
inline std::string bundleName() { return plat::Bundle::main().objectForInfoDictionaryKey("CFBundleName").asString(); }

}  // namespace camera::detail
