#include "store/catalog/VXArchiveUnpack.h"

#include <filesystem>

#include "platform/core/Uuid.h"
#include "pose/ZipBundle.h"

namespace store {

namespace fs = std::filesystem;

namespace {

plat::Error unpackError(VXArchiveUnpackError code, const std::string& reason) {
  return plat::Error::withDescription(kArchiveUnpackErrorDomain, static_cast<long>(code), reason);
}

}  // namespace

plat::Result<void> unpackArchive(const std::string& archive, const std::string& target,
                                         const VXArchiveLimits& limits) {
  std::error_code ec;
  fs::create_directories(target, ec);
  const fs::path staging = fs::path(target) / (".unpack-" + plat::Uuid::randomString());
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } cleanup{staging};
  if (!fs::create_directories(staging, ec))
    return unpackError(VXArchiveUnpackError::Folder, "cannot make the unpack folder");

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

  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path destination = fs::path(target) / it->path().filename();
    fs::remove_all(destination, ec);
    if (ec) return unpackError(VXArchiveUnpackError::Replace, "cannot replace " + destination.filename().string());
    fs::rename(it->path(), destination, ec);
    if (ec) return unpackError(VXArchiveUnpackError::Replace, "cannot move " + destination.filename().string());
  }
  if (ec) return unpackError(VXArchiveUnpackError::Folder, "cannot list the unpacked archive");
  return {};
}

}  // namespace store
