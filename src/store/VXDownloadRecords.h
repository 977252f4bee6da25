#pragma once
// The download records under the user default "downloadProductLists": one
// dictionary per downloaded pack ("verson", "pack", "count", "productId"),
// newest first, at most one per "pack". Main thread only.

#include "platform/core/Value.h"

namespace store {

class VXStoreObject;

namespace VXDownloadRecords {

inline constexpr const char* kDefaultsKey = "downloadProductLists";

// The stored records; records that are no dictionary are left out.
plat::Array all();
// The record of `entry`, complete: every key present ("" or 0 where the
// entry gives nothing).
plat::Dictionary recordFor(const VXStoreObject& entry);
// Replaces the record of the same "pack" by the entry's record at the front,
// forgets the camera's last pose ("cameraPosePath") and stores both in one
// write of the defaults, so a record is either wholly there or not at all.
plat::Dictionary add(const VXStoreObject& entry);

}  // namespace VXDownloadRecords

}  // namespace store
