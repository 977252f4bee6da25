// What is left to do for a catalogue entry: read from the download records,
// the pack's folder under the store and the rating prompt.

#include "kit/RatePrompt.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/catalog/VXStoreObject.h"

namespace store {

namespace {

const std::string* statusRecordText(const plat::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it != d.end() && it->second.isString() ? &it->second.asString() : nullptr;
}

bool sameText(const plat::Dictionary& record, const char* key, const VXStoreObject::Text& value) {
  const std::string* s = statusRecordText(record, key);
  return s && value && *s == *value;
}

}  // namespace

std::optional<std::string> VXStoreObject::checkDownloadListStatus() const {
  for (const auto& value : VXDownloadRecords::all()) {
    const auto& record = value.asDictionary();
    if (!sameText(record, "productId", productId_) || !sameText(record, "pack", pack_)) continue;
    // The folder is named by the record's pack, which came from a catalogue:
    // a name that is no single safe file name has no folder.
    auto folder = pose::VXStoreLayout::packFolderPath(*statusRecordText(record, "pack"));
    if (!folder) continue;
    if (!VXDownloadRecords::isPackFolderComplete(*folder)) return std::string(kStatusDownload);
    const std::string* verson = statusRecordText(record, "verson");
    if (verson && verson_ && *verson == *verson_) return std::nullopt;
    return std::string(kStatusUpdate);
  }
  return std::string(kStatusDownload);
}

std::optional<std::string> VXStoreObject::getItemStatus() const {
  if (rate_ && *rate_ == "true") {
    if (kit::RatePrompt::sharedInstance().userHasRatedCurrentVersion()) return checkDownloadListStatus();
    return std::string(kStatusFree);
  }
  if (isBundle()) return std::nullopt;
  return checkDownloadListStatus();
}

}  // namespace store
