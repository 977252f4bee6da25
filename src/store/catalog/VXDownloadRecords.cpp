/*
 * Keeps the download records as an array of dictionaries in the user defaults, newest first. all()
 * reads the array without its non-dictionary values; addRecord takes that list, drops the earlier
 * record of the same pack, puts the new one in front and writes it back with the camera pose key
 * removed. isPackFolderComplete is a separate check of a pack's unpacked folder on disk.
 */
#include "store/catalog/VXDownloadRecords.h"

#include <filesystem>

#include "platform/store/UserDefaults.h"
#include "store/catalog/VXStoreObject.h"

namespace store {

namespace VXDownloadRecords {

namespace {
constexpr size_t kMinimumPackFolderEntries = 3;
}  // namespace

bool isPackFolderComplete(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  size_t n = 0;
  // A listing error part-way leaves ec set, so the folder then counts as incomplete.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
  return !ec && n >= kMinimumPackFolderEntries;
}

plat::Array all() {
  plat::Array out;
  auto stored = plat::UserDefaults::standard().arrayForKey(kDefaultsKey);
  if (!stored) return out;
  // Only dictionaries pass, which lets addRecord read each record with asDictionary.
  for (auto& v : *stored)
    if (v.isDictionary()) out.push_back(std::move(v));
  return out;
}

std::string textOf(const plat::Dictionary& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->second.isString() ? it->second.asString() : std::string();
}

plat::Dictionary recordFor(const VXStoreObject& entry) {
  return plat::Dictionary{{"verson", entry.verson().value_or("")},
                          {"pack", entry.pack().value_or("")},
                          {"count", plat::Value(static_cast<long long>(entry.count().value_or(0)))},
                          {"productId", entry.productId().value_or("")}};
}

plat::Dictionary add(const VXStoreObject& entry) {
  plat::Dictionary record = recordFor(entry);
  (void)addRecord(record);
  return record;
}

bool addRecord(const plat::Dictionary& record) {
  auto& defaults = plat::UserDefaults::standard();
  plat::Array records = all();
  const std::string pack = textOf(record, "pack");
  for (auto it = records.begin(); it != records.end(); ++it) {
    const auto& r = it->asDictionary();
    auto p = r.find("pack");
    // A record without a string "pack" never matches; erasing and then breaking out leaves no
    // invalid iterator in use.
    if (p != r.end() && p->second.isString() && p->second.asString() == pack) {
      records.erase(it);
      break;
    }
  }
  records.insert(records.begin(), plat::Value(record));
  defaults.removeObjectForKey("cameraPosePath");
  defaults.setObject(plat::Value(records), kDefaultsKey);
  return defaults.synchronize();
}

}  // namespace VXDownloadRecords

}  // namespace store
