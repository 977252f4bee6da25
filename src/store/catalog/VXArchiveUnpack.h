#pragma once
// Unpacks a downloaded archive (catalogue or pack) into the store folder
// without leaving half an unpack behind: the archive is extracted into a
// private folder beside the target first, through the zip wrapper and its
// limits (no entry escapes, bounded sizes and entry count), and only a
// complete extraction moves its top-level items into place, each replacing
// the item of the same name. A failed extraction leaves the target as it
// was. Runs on the calling thread (the store's unpack queue).

#include <cstdint>
#include <string>

#include "platform/core/Result.h"

namespace store {

struct VXArchiveLimits {
  uint64_t maxEntrySize;
  uint64_t maxTotalSize;
  uint64_t maxEntryCount;
};

// Catalogue and pack archives hold small documents and pictures.
inline constexpr VXArchiveLimits kStoreArchiveLimits{64ull << 20, 256ull << 20, 2048};

inline constexpr const char* kArchiveUnpackErrorDomain = "org.vexlo.store.ArchiveUnpackErrorDomain";

enum class VXArchiveUnpackError : long {
  Folder = 1,  // the unpack folder cannot be made or listed
  NotZip,      // the file does not open as a zip archive
  Extract,     // an entry is refused or damaged
  Replace,     // an unpacked item cannot be moved into place
};

// A failure's description is the zip reader's own reason where it gave one
// (a limit, an entry that would leave the folder, a damaged entry), so the
// log says what was wrong with the archive; otherwise a short reason.
plat::Result<void> unpackArchive(const std::string& archive, const std::string& target,
                                 const VXArchiveLimits& limits = kStoreArchiveLimits);

}  // namespace store
