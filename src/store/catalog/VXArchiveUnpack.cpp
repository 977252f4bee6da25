#include "store/catalog/VXArchiveUnpack.h"

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Uuid.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/ContainedPath.h"
#include "platform/store/PrivateFolder.h"
#include "pose/ZipBundle.h"
#include "pose/packs/VXStoreLayout.h"

namespace store {

namespace fs = std::filesystem;
namespace layout = pose::VXStoreLayout;

namespace {

std::atomic<VXSwapStepHook> gSwapStepHook{nullptr};

// `cause`, an error number, goes beneath the failure, so the caller can
// tell a full disk from a damaged archive.
plat::Error unpackError(VXArchiveUnpackError code, const std::string& reason, int cause = 0) {
  if (cause == 0) return plat::Error::withDescription(kArchiveUnpackErrorDomain, static_cast<long>(code), reason);
  return plat::Error(kArchiveUnpackErrorDomain, static_cast<long>(code), {{plat::kLocalizedDescriptionKey, reason}},
                     std::make_shared<plat::Error>(plat::Error::withDescription(plat::kFileErrorDomain, cause,
                                                                                std::strerror(cause))));
}

// Runs one step of a swap: 0, or the error number of its failure (the
// test hook's, when it gives one).
template <typename Step>
int swapStep(VXSwapStep step, Step&& run) {
  if (VXSwapStepHook hook = gSwapStepHook.load())
    if (const int injected = hook(step)) return injected;
  return run();
}

int renameWithFlags(const fs::path& from, const fs::path& to, unsigned flags) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0 ? 0 : errno;
}

// Moves `from` to the empty place `to`; a file system without the
// no-replace flag gets a plain rename (the place was seen empty, and one
// program runs per data root).
int moveIntoEmptyPlace(const fs::path& from, const fs::path& to) {
  const int err = renameWithFlags(from, to, RENAME_NOREPLACE);
  if (err != EINVAL) return err;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int removeFolder(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return ec.value();
}

// Removes a folder however the unpack ends, unless it is let go.
struct RemovedAtEnd {
  fs::path path;
  ~RemovedAtEnd() {
    if (!path.empty()) (void)removeFolder(path);
  }
};

// The staging folder must hold the archive's own folder and nothing else.
plat::Result<void> onlyItsOwnFolder(const fs::path& staging, const std::string& folderName) {
  std::error_code ec;
  bool found = false;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name != folderName)
      return unpackError(VXArchiveUnpackError::Outside, "the archive holds " + name + " outside " + folderName + "/");
    found = fs::is_directory(it->symlink_status());
  }
  if (ec) return unpackError(VXArchiveUnpackError::Folder, "cannot list the unpacked archive");
  if (!found) return unpackError(VXArchiveUnpackError::Outside, "the archive holds no folder " + folderName + "/");
  return {};
}

plat::Error replaceError(const std::string& what, const std::string& name, int err) {
  return unpackError(VXArchiveUnpackError::Replace, what + " " + name + ": " + std::strerror(err), err);
}

// Without an exchange: the old folder is parked in a folder of its own
// beside it, the unpacked one moved in, and the parked one removed. A
// failed move puts the old folder back; one that cannot go back stays
// parked for the next start's sweep, never removed.
plat::Result<void> replaceInSteps(const fs::path& unpacked, const fs::path& destination) {
  const std::string name = destination.filename().string();
  const fs::path parking = destination.parent_path() / (layout::kReplacedFolderPrefix + plat::Uuid::randomString());
  if (auto made = plat::makePrivateFolder(parking.string()); !made.ok())
    return unpackError(VXArchiveUnpackError::Replace, "cannot replace " + name + ": " + made.error().localizedDescription());
  RemovedAtEnd emptyParking{parking};
  const fs::path parked = parking / name;
  if (int err = swapStep(VXSwapStep::MoveAside, [&] { return moveIntoEmptyPlace(destination, parked); }))
    return replaceError("cannot move aside", name, err);
  if (int err = swapStep(VXSwapStep::MoveIn, [&] { return moveIntoEmptyPlace(unpacked, destination); })) {
    if (swapStep(VXSwapStep::PutBack, [&] { return moveIntoEmptyPlace(parked, destination); }) != 0)
      emptyParking.path.clear();
    return replaceError("cannot move in", name, err);
  }
  emptyParking.path.clear();
  (void)swapStep(VXSwapStep::RemoveOld, [&] { return removeFolder(parking); });
  return {};
}

// Puts the unpacked folder (in `staging`) in the place of `destination`. A
// place that is empty takes it in one rename; else the two trade places and
// the old folder, now in the staging folder, goes with it.
plat::Result<void> replaceFolder(const fs::path& staging, const fs::path& unpacked, const fs::path& destination,
                                 RemovedAtEnd& stagingCleanup) {
  const std::string name = destination.filename().string();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(destination, ec))) {
    if (int err = swapStep(VXSwapStep::MoveIn, [&] { return moveIntoEmptyPlace(unpacked, destination); }))
      return replaceError("cannot move in", name, err);
    return {};
  }
  const int err = swapStep(VXSwapStep::Exchange,
                           [&] { return renameWithFlags(unpacked, destination, RENAME_EXCHANGE); });
  if (err == EINVAL) return replaceInSteps(unpacked, destination);
  if (err != 0) return replaceError("cannot replace", name, err);
  stagingCleanup.path.clear();
  (void)swapStep(VXSwapStep::RemoveOld, [&] { return removeFolder(staging); });
  return {};
}

bool startsWith(const std::string& name, const char* head) { return name.rfind(head, 0) == 0; }

// What a parking folder holds: nothing, exactly one folder (the parked one),
// or something else (nothing an unpack leaves).
struct ParkingContents {
  bool empty = false;
  std::optional<fs::path> parked;
};
ParkingContents parkingContents(const fs::path& parking) {
  std::error_code ec;
  std::optional<fs::path> only;
  int count = 0;
  for (fs::directory_iterator it(parking, ec), end; !ec && it != end; it.increment(ec), ++count)
    if (fs::is_directory(it->symlink_status())) only = it->path();
  if (ec) return {};
  if (count == 0) return {true, std::nullopt};
  return {false, count == 1 ? only : std::nullopt};
}

// A parked folder may be any folder an unpack replaces: a pack's, or the
// catalogue's.
bool isReplaceableName(const std::string& name) {
  return plat::isPlainFileName(name) && (name == layout::kCatalogueFolderName || !layout::isStoreOwnName(name));
}

// Puts a parked folder back where it was taken from. Its parking folder
// goes once it is empty, or with the folder in it when the place is taken
// (by the folder that replaced it); when the move fails for another reason
// it is kept, folder and all, for a later start.
void putBackParked(const fs::path& parking, const fs::path& target) {
  const ParkingContents contents = parkingContents(parking);
  if (contents.empty) {
    (void)removeFolder(parking);
    return;
  }
  if (!contents.parked) return;
  const std::string name = contents.parked->filename().string();
  if (!isReplaceableName(name)) return;
  const int err =
      swapStep(VXSwapStep::PutBack, [&] { return moveIntoEmptyPlace(*contents.parked, target / name); });
  if (err == 0 || err == EEXIST || err == ENOTEMPTY) {
    (void)removeFolder(parking);
    return;
  }
  plat::logf("VXArchiveUnpack: %@ stays parked in %@: %@", name, parking.filename().string(), std::strerror(err));
}

}  // namespace

VXSwapStepHook setSwapStepHook(VXSwapStepHook hook) { return gSwapStepHook.exchange(hook); }

plat::Result<void> unpackArchive(const std::string& archive, const std::string& target, const std::string& folderName,
                                 const VXUnpackedFolderCheck& check, const VXArchiveLimits& limits) {
  std::error_code ec;
  fs::create_directories(target, ec);
  const fs::path staging = fs::path(target) / (layout::kUnpackFolderPrefix + plat::Uuid::randomString());
  if (!plat::makePrivateFolder(staging.string()).ok())
    return unpackError(VXArchiveUnpackError::Folder, "cannot make the unpack folder");
  RemovedAtEnd cleanup{staging};

  // The zip reader's own words say why an archive does not unpack (a limit,
  // an entry that would leave the folder, a damaged entry, a file it could
  // not write).
  struct Reasons : pose::ZipBundleDelegate {
    std::string text;
    void ErrorMessage(const std::string& message) override {
      if (text.find(message) == std::string::npos) text += (text.empty() ? "" : "; ") + message;
    }
    plat::Error error(VXArchiveUnpackError code, const std::string& otherwise, int cause = 0) const {
      return unpackError(code, text.empty() ? otherwise : text, cause);
    }
  } reasons;
  pose::ZipBundle zip;
  zip.setDelegate(&reasons);
  zip.setMaxEntrySize(limits.maxEntrySize);
  zip.setMaxTotalSize(limits.maxTotalSize);
  zip.setMaxEntryCount(limits.maxEntryCount);
  if (!zip.UnzipOpenFile(archive, std::nullopt))
    return reasons.error(VXArchiveUnpackError::NotZip, "not a zip archive");
  bool extracted = zip.UnzipFileTo(staging.string(), true);
  if (!zip.UnzipCloseFile() || !extracted)
    return reasons.error(VXArchiveUnpackError::Extract, "the archive does not unpack", zip.writeError());

  if (auto own = onlyItsOwnFolder(staging, folderName); !own.ok()) return own;
  const fs::path unpacked = staging / folderName;
  if (check) {
    if (const int err = swapStep(VXSwapStep::Check, [] { return 0; }))
      return unpackError(VXArchiveUnpackError::Refused, std::strerror(err), err);
    if (auto checked = check(unpacked.string()); !checked.ok())
      return unpackError(VXArchiveUnpackError::Refused, checked.error().localizedDescription());
  }
  return replaceFolder(staging, unpacked, fs::path(target) / folderName, cleanup);
}

void sweepUnfinishedUnpacks(const std::string& target) {
  std::error_code ec;
  std::vector<fs::path> staging, parking;
  for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (startsWith(name, layout::kUnpackFolderPrefix)) staging.push_back(it->path());
    if (startsWith(name, layout::kReplacedFolderPrefix)) parking.push_back(it->path());
  }
  for (const auto& folder : parking) putBackParked(folder, target);
  for (const auto& folder : staging) (void)removeFolder(folder);
}

}  // namespace store
