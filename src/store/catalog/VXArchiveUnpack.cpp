#include "store/catalog/VXArchiveUnpack.h"

#include <filesystem>

#include "platform/core/Uuid.h"
#include "platform/store/PrivateFolder.h"
#include "pose/ZipBundle.h"

namespace store {

namespace fs = std::filesystem;

namespace {

plat::Error unpackError(VXArchiveUnpackError code, const std::string& reason) {
  return plat::Error::withDescription(kArchiveUnpackErrorDomain, static_cast<long>(code), reason);
}

// Removes a folder however the unpack ends.
struct RemovedAtEnd {
  fs::path path;
  ~RemovedAtEnd() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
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

// Puts `unpacked` in the place of `destination`: the old one is moved
// aside first and put back when the move fails, then removed.
plat::Result<void> replaceFolder(const fs::path& unpacked, const fs::path& destination) {
  std::error_code ec;
  RemovedAtEnd old;
  if (fs::exists(fs::symlink_status(destination, ec))) {
    old.path = destination.parent_path() / (".replaced-" + plat::Uuid::randomString());
    fs::rename(destination, old.path, ec);
    if (ec) {
      old.path.clear();
      return unpackError(VXArchiveUnpackError::Replace, "cannot replace " + destination.filename().string());
    }
  }
  fs::rename(unpacked, destination, ec);
  if (ec) {
    std::error_code ignored;
    if (!old.path.empty()) fs::rename(old.path, destination, ignored);
    if (!ignored) old.path.clear();
    return unpackError(VXArchiveUnpackError::Replace, "cannot move " + destination.filename().string());
  }
  return {};
}

}  // namespace

plat::Result<void> unpackArchive(const std::string& archive, const std::string& target, const std::string& folderName,
                                 const VXUnpackedFolderCheck& check, const VXArchiveLimits& limits) {
  std::error_code ec;
  fs::create_directories(target, ec);
  const fs::path staging = fs::path(target) / (".unpack-" + plat::Uuid::randomString());
  if (!plat::makePrivateFolder(staging.string()).ok())
    return unpackError(VXArchiveUnpackError::Folder, "cannot make the unpack folder");
  RemovedAtEnd cleanup{staging};

  // The zip reader's own words say why an archive does not unpack (a limit,
  // an entry that would leave the folder, a damaged entry).
  struct Reasons : pose::ZipBundleDelegate {
    std::string text;
    void ErrorMessage(const std::string& message) override {
      if (text.find(message) == std::string::npos) text += (text.empty() ? "" : "; ") + message;
    }
    plat::Error error(VXArchiveUnpackError code, const std::string& otherwise) const {
      return unpackError(code, text.empty() ? otherwise : text);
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
    return reasons.error(VXArchiveUnpackError::Extract, "the archive does not unpack");

  if (auto own = onlyItsOwnFolder(staging, folderName); !own.ok()) return own;
  const fs::path unpacked = staging / folderName;
  if (check) {
    if (auto checked = check(unpacked.string()); !checked.ok())
      return unpackError(VXArchiveUnpackError::Refused, checked.error().localizedDescription());
  }
  return replaceFolder(unpacked, fs::path(target) / folderName);
}

}  // namespace store
