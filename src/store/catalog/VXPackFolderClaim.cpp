/*
 * Both checks reduce every pack name to its folder key and compare keys, never names.
 * packFolderClaimedByAnother first runs packFolderHeldByAnother over the download records, then
 * lets any record of the folder settle the folder for the entry's product. Only when no record
 * names the folder does it look through the catalogue for another product's entry there.
 */
#include "store/catalog/VXPackFolderClaim.h"

#include "platform/core/Format.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/catalog/VXStoreObject.h"

namespace store {

namespace layout = pose::VXStoreLayout;

namespace {

// Strips the extension before taking the key, so "girls.xml" and "girls.json" both reduce to
// "girls" and share one key.
std::string folderKeyOf(const std::string& pack) { return layout::folderKey(layout::deletingPathExtension(pack)); }

// Whether a download record names a pack in the folder of `key`.
bool isRecordOfFolder(const plat::Value& value, const std::string& key) {
  if (!value.isDictionary()) return false;
  const std::string pack = VXDownloadRecords::textOf(value.asDictionary(), "pack");
  // A record with no pack text names no folder and never matches.
  return !pack.empty() && folderKeyOf(pack) == key;
}

}  // namespace

std::optional<std::string> packFolderHeldByAnother(const std::string& pack, const std::string& product,
                                                   const plat::Array& records) {
  const std::string key = folderKeyOf(pack);
  for (const auto& value : records) {
    if (!isRecordOfFolder(value, key)) continue;
    const auto& record = value.asDictionary();
    const std::string owner = VXDownloadRecords::textOf(record, "productId");
    // A record of the same product is passed over. The first record of another product, in record
    // order, decides, and an empty owner counts as another product unless `product` is empty too.
    if (owner != product)
      return plat::format("its folder holds the installed pack %@ of %@", VXDownloadRecords::textOf(record, "pack"),
                          owner);
  }
  return std::nullopt;
}

std::optional<std::string> packFolderClaimedByAnother(const VXStoreObject& entry, const VXStoreList& catalogue,
                                                      const plat::Array& records) {
  if (!entry.pack()) return std::nullopt;
  // An entry without a product id compares as "", the same as catalogue entries and records that
  // have none.
  const std::string product = entry.productId().value_or("");
  if (auto held = packFolderHeldByAnother(*entry.pack(), product, records)) return held;
  // Its own product's pack is installed there: the folder is that product's.
  const std::string key = folderKeyOf(*entry.pack());
  // Any record of the folder left at this point is the entry's own product's, so the catalogue
  // cannot take the folder from it.
  for (const auto& value : records)
    if (isRecordOfFolder(value, key)) return std::nullopt;
  for (const auto& other : catalogue) {
    // Skips the entry itself by address, so an entry listed twice as distinct objects would count
    // against itself.
    if (!other || other.get() == &entry || other->isBundle() || !other->pack()) continue;
    const std::string owner = other->productId().value_or("");
    if (owner != product && folderKeyOf(*other->pack()) == key)
      return plat::format("the catalogue gives its folder to %@ of %@ too", *other->pack(), owner);
  }
  return std::nullopt;
}

}  // namespace store
