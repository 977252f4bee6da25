#pragma once
// The download records under the user default "downloadProductLists": one
// dictionary per downloaded pack ("verson", "pack", "count", "productId"),
// newest first, at most one per "pack". Main thread only.

#include <string>

#include "platform/core/Value.h"

namespace store {

class VXStoreObject;

namespace VXDownloadRecords {

inline constexpr const char* kDefaultsKey = "downloadProductLists";

// The stored records; records that are no dictionary are left out.
plat::Array all();
// A record's text under `key` ("pack", "productId", "verson"); "" where it
// holds none.
std::string textOf(const plat::Dictionary& record, const char* key);
// The record of `entry`, complete: every key present ("" or 0 where the
// entry gives nothing).
plat::Dictionary recordFor(const VXStoreObject& entry);
// Replaces the record of the same "pack" by the entry's record at the front,
// forgets the camera's last pose ("cameraPosePath") and stores both in one
// write of the defaults, so a record is either wholly there or not at all.
plat::Dictionary add(const VXStoreObject& entry);
// The same for a record already made; false when the defaults could not be
// stored (the record is then only in memory).
[[nodiscard]] bool addRecord(const plat::Dictionary& record);
// Whether a pack's unpacked folder is there whole: a folder that is
// missing, cannot be listed or holds fewer than 3 entries means an unpack
// that never happened or stopped half-way, so the pack must be fetched again.
bool isPackFolderComplete(const std::string& folder);

}  // namespace VXDownloadRecords

}  // namespace store
