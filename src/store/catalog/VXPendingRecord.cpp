#include "store/catalog/VXPendingRecord.h"

#include <unistd.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/PropertyList.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/catalog/VXDownloadRecords.h"

namespace store::VXPendingRecord {

namespace {

namespace fs = std::filesystem;

std::string recordFile(const std::string& folder) { return folder + "/" + kFileName; }

}  // namespace

plat::Result<void> leave(const std::string& folder, const plat::Dictionary& record) {
  return plat::writeFileAtomically(recordFile(folder), plat::writePropertyList(plat::Value(record)));
}

void settle(const std::string& folder, const plat::Dictionary& record) {
  // Kept when the defaults could not be stored: the next start tries again.
  if (!VXDownloadRecords::addRecord(record)) {
    plat::logf("VXPendingRecord: the record of %@ was not stored; it waits in its folder",
               fs::path(folder).filename().string());
    return;
  }
  (void)::unlink(recordFile(folder).c_str());
}

std::vector<std::string> carriers(const std::string& storeFolder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(storeFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (pose::VXStoreLayout::isStoreOwnName(name) || !fs::is_directory(it->symlink_status())) continue;
    const std::string folder = it->path().string();
    if (fs::is_regular_file(fs::symlink_status(recordFile(folder), ec))) out.push_back(folder);
  }
  return out;
}

void take(const std::string& folder) {
  auto read = plat::readPropertyListFile(recordFile(folder));
  if (!read.ok() || !read.value().isDictionary()) return;
  const plat::Dictionary& record = read.value().asDictionary();
  auto pack = record.find("pack");
  if (pack == record.end() || !pack->second.isString() ||
      pose::VXStoreLayout::deletingPathExtension(pack->second.asString()) != fs::path(folder).filename().string())
    return;
  settle(folder, record);
}

}  // namespace store::VXPendingRecord
