#pragma once
// The built-in pose packs and the card pictures of the pose picker: pack
// documents, real format 2.0 pose archives (bitmap and SVG layers, shape,
// thumbnail, face guide), card and box pictures, the card outline mask
// "cover_alpha.png" and the loading card "store_card_loading.png".

#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace packart {

// Writes everything below `resources` (the bundle folder); returns the
// "Pack" records of the bundle's info file, or an empty array on failure.
plat::Array writeBuiltInPacks(const std::string& resources, const std::string& password);
// Writes "cover_alpha" and "store_card_loading" (1x and @2x) into `resources`.
bool writePickerImages(const std::string& resources);

}  // namespace packart
