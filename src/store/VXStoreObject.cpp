/*
 * Fills a catalogue entry from key–value pairs and works out its store status. setValueForKey
 * routes the three picture keys into image records, count into a number, and the known string keys
 * into fields. Values of the wrong type and unknown keys are ignored. Status comes from the first
 * download record matching both productId and pack, then the state of that pack's folder and a
 * version compare.
 */
#include "store/VXStoreObject.h"

#include <filesystem>

#include "kit/RatePrompt.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/VXDownloadRecords.h"

namespace store {

namespace {

// Fewer entries than this in a pack's folder mean an unpack that stopped
// half-way: the pack still has to be downloaded.
constexpr size_t kMinimumPackFolderEntries = 3;

// Gives nullopt when the path is not a directory or iteration fails part-way; a partial count is
// never returned.
std::optional<size_t> folderEntryCount(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return std::nullopt;
  size_t n = 0;
  for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) ++n;
  if (ec) return std::nullopt;
  return n;
}

const std::string* stringIn(const plat::Dictionary& d, const char* key) {
  auto it = d.find(key);
  // The pointer points into `d` and is null when the key is missing or not a string.
  return it != d.end() && it->second.isString() ? &it->second.asString() : nullptr;
}

bool sameText(const plat::Dictionary& record, const char* key, const VXStoreObject::Text& value) {
  const std::string* s = stringIn(record, key);
  // Two missing values do not count as equal; both must be present and equal.
  return s && value && *s == *value;
}

}  // namespace

pose::VXImageObject* VXStoreObject::imageRecord(const std::string& name) {
  if (name == "bigbox") return &bigbox_;
  if (name == "smallbox") return &smallbox_;
  if (name == "openbox") return &openbox_;
  return nullptr;
}

void VXStoreObject::setValueForKey(const plat::Value& value, const std::string& key) {
  if (auto* image = imageRecord(key)) {
    // A non-dictionary leaves the record as it was. Otherwise every sub-key is rewritten, and
    // missing ones become nullopt.
    if (!value.isDictionary()) return;
    const auto& d = value.asDictionary();
    auto text = [&](const char* k) -> VXStoreObject::Text {
      const std::string* s = stringIn(d, k);
      return s ? VXStoreObject::Text(*s) : std::nullopt;
    };
    image->setImageUrl(text("imageUrl"));
    image->setWidth(text("width"));
    image->setHeight(text("height"));
    return;
  }
  if (key == "count") {
    // A count that is not a number is ignored.
    if (value.isNumber()) count_ = value.asInt();
    return;
  }
  if (!value.isString()) return;
  const std::string& s = value.asString();
  if (key == "productId") productId_ = s;
  else if (key == "name") name_ = s;
  else if (key == "description") description_ = s;
  else if (key == "verson") verson_ = s;
  else if (key == "pack") pack_ = s;
  else if (key == "rate") rate_ = s;
  else if (key == "downloadurl") downloadurl_ = s;
}

std::optional<std::string> VXStoreObject::checkDownloadListStatus() const {
  for (const auto& value : VXDownloadRecords::all()) {
    const auto& record = value.asDictionary();
    // Records are tried in order, and the first one matching both productId and pack decides the
    // status.
    if (!sameText(record, "productId", productId_) || !sameText(record, "pack", pack_)) continue;
    // The folder is named by the record's pack, which came from a catalogue:
    // a name that is no single safe file name has no folder.
    auto folder = pose::VXStoreLayout::packFolderPath(*stringIn(record, "pack"));
    if (!folder) continue;
    auto entries = folderEntryCount(*folder);
    // Example: a folder holding 2 entries is below the minimum of 3, so the pack is marked for
    // download.
    if (!entries || *entries < kMinimumPackFolderEntries) return std::string(kStatusDownload);
    const std::string* verson = stringIn(record, "verson");
    // The same verson on both sides means installed and current (nullopt). A different or missing
    // verson means an update.
    if (verson && verson_ && *verson == *verson_) return std::nullopt;
    return std::string(kStatusUpdate);
  }
  // With no matching record, the pack has never been downloaded.
  return std::string(kStatusDownload);
}

std::optional<std::string> VXStoreObject::getItemStatus() const {
  // For rate entries, the status stays free until the user has rated the current version, and only
  // then does the record check run. Bundles get no status.
  if (rate_ && *rate_ == "true") {
    if (kit::RatePrompt::sharedInstance().userHasRatedCurrentVersion()) return checkDownloadListStatus();
    return std::string(kStatusFree);
  }
  if (isBundle()) return std::nullopt;
  return checkDownloadListStatus();
}

}  // namespace store
