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
//
// The replacement is one step where the file system allows it: the
// unpacked and the old folder trade places (renameat2 with
// RENAME_EXCHANGE), then the staging folder goes with the old folder in
// it. A crash leaves the old folder or the new one in place, whole, and a
// staging folder that the next start sweeps away. Where the file system
// cannot exchange, the old folder is first parked in a folder of its own
// (".replaced-<uuid>/<name>"), the unpacked one moved in, and the parked
// one removed; a failed move puts the old folder back, and an old folder
// that cannot be put back is kept, never removed, for the sweep to put back.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Result.h"

namespace store {

struct VXArchiveLimits {
  uint64_t maxEntrySize;
  uint64_t maxTotalSize;
  uint64_t maxEntryCount;
  // The archive file itself: the largest download of an archive.
  uint64_t maxArchiveSize;
};

// Catalogue and pack archives hold small documents and pictures. An archive
// file may be its entries' bytes and a sixteenth more: room for the headers
// and names of the entries a store archive holds and for what compression
// adds to data it cannot shrink.
inline constexpr VXArchiveLimits kStoreArchiveLimits{64ull << 20, 256ull << 20, 2048, (256ull << 20) + (16ull << 20)};

inline constexpr const char* kArchiveUnpackErrorDomain = "org.vexlo.store.ArchiveUnpackErrorDomain";

enum class VXArchiveUnpackError : long {
  Folder = 1,  // the unpack folder cannot be made or listed
  NotZip,      // the file does not open as a zip archive
  Extract,     // an entry is refused or damaged
  Replace,     // the unpacked folder cannot be moved into place
  Outside,     // the archive holds something outside its own folder, or not that folder
  Refused,     // the caller's check refused what was unpacked
};

// Called with the unpacked folder (its path) as the last step before it is
// moved into place: it may look at it, add to it, or refuse it with an
// error, whose description goes into the unpack's.
using VXUnpackedFolderCheck = std::function<plat::Result<void>(const std::string& unpackedFolder)>;

// Unpacks `archive` and makes `folderName` (a plain file name) in `target`
// the archive's folder of that name. A failure's description is the zip
// reader's own reason where it gave one (a limit, an entry that would leave
// the folder, a damaged entry), so the log says what was wrong with the
// archive; otherwise a short reason. A file that could not be written or
// moved (a full disk, say) has the system's error beneath the failure, in
// `plat::kFileErrorDomain` with the error number as its code.
plat::Result<void> unpackArchive(const std::string& archive, const std::string& target, const std::string& folderName,
                                 const VXUnpackedFolderCheck& check = {},
                                 const VXArchiveLimits& limits = kStoreArchiveLimits);

// Clears what unpacks stopped half-way by a crash left in `target`: every
// staging folder is removed; an old folder parked while it was replaced (a
// pack's or the catalogue's) goes back to its place, and its parking folder
// is removed once empty, or with the folder when the place is taken (the
// new folder got there). A folder that cannot go back for another reason
// stays parked (the log says why) for a later start. Call when the store
// starts, before any unpack into `target` runs; on the unpack queue.
void sweepUnfinishedUnpacks(const std::string& target);

// The steps of putting an unpacked folder in place, for tests.
enum class VXSwapStep : int {
  Check,      // the caller's check of the unpacked folder, where there is one
  Exchange,   // the unpacked and the old folder trade places
  MoveAside,  // without an exchange: the old folder is parked
  MoveIn,     // the unpacked folder moves into the empty place
  PutBack,    // after a failed move in, or in the sweep: the parked folder goes back
  RemoveOld,  // the old folder (in the staging or parking folder) is removed
};
// Tests stop a swap between its steps (a crash, in a child process) or make
// a step fail: the hook is called before each step, and a non-zero answer,
// an error number, is that step's failure without the step being tried.
// Null removes it; returns the previous one. Not to be swapped while an
// unpack runs.
using VXSwapStepHook = int (*)(VXSwapStep step);
VXSwapStepHook setSwapStepHook(VXSwapStepHook hook);

}  // namespace store
