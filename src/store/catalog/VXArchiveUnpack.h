#pragma once
// Unpacks a downloaded archive (catalogue or pack) into the store folder
// without leaving half an unpack behind and without touching what is not
// its own. Every archive has one folder of its own in the store folder (the
// catalogue "vexlo_pro_store", a pack the folder named after it). The
// archive is extracted into a private folder beside the target first,
// through the zip wrapper and its limits (no entry escapes, bounded sizes
// and entry count); it is refused when anything lies outside its own folder,
// or when the caller's check of the unpacked folder fails. Only then does
// the unpacked folder replace the folder of that name, and nothing else. A
// refused archive leaves the store folder as it was. Runs on the calling
// thread (the store's unpack queue).

#include <cstdint>
#include <functional>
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
  Replace,     // the unpacked folder cannot be moved into place
  Outside,     // the archive holds something outside its own folder, or not that folder
  Refused,     // the caller's check refused what was unpacked
};

// Looks at the unpacked folder (its path, before it is moved into place);
// an error refuses the archive, and its description goes into the unpack's.
using VXUnpackedFolderCheck = std::function<plat::Result<void>(const std::string& unpackedFolder)>;

// Unpacks `archive` and makes `folderName` (a plain file name) in `target`
// the archive's folder of that name. A failure's description is the zip
// reader's own reason where it gave one (a limit, an entry that would leave
// the folder, a damaged entry), so the log says what was wrong with the
// archive; otherwise a short reason.
plat::Result<void> unpackArchive(const std::string& archive, const std::string& target, const std::string& folderName,
                                 const VXUnpackedFolderCheck& check = {},
                                 const VXArchiveLimits& limits = kStoreArchiveLimits);

}  // namespace store
