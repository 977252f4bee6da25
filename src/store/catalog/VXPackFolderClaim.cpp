#include "store/catalog/VXPackFolderClaim.h"

#include "platform/core/Format.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/catalog/VXStoreObject.h"

namespace store {

namespace layout = pose::VXStoreLayout;

namespace {

std::string folderKeyOf(const std::string& pack) { return layout::folderKey(layout::deletingPathExtension(pack)); }

std::string claimRecordText(const plat::Dictionary& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->second.isString() ? it->second.asString() : std::string();
}

}  // namespace

std::optional<std::string> packFolderClaimedByAnother(const VXStoreObject& entry, const VXStoreList& catalogue,
                                                      const plat::Array& records) {
  if (!entry.pack()) return std::nullopt;
  const std::string key = folderKeyOf(*entry.pack());
  const std::string product = entry.productId().value_or("");
  bool installedHere = false;
  for (const auto& value : records) {
    if (!value.isDictionary()) continue;
    const auto& record = value.asDictionary();
    const std::string pack = claimRecordText(record, "pack");
    if (pack.empty() || folderKeyOf(pack) != key) continue;
    const std::string owner = claimRecordText(record, "productId");
    if (owner != product)
      return plat::format("its folder holds the installed pack %@ of %@", pack, owner);
    installedHere = true;
  }
  if (installedHere) return std::nullopt;
  for (const auto& other : catalogue) {
    if (!other || other.get() == &entry || other->isBundle() || !other->pack()) continue;
    const std::string owner = other->productId().value_or("");
    if (owner != product && folderKeyOf(*other->pack()) == key)
      return plat::format("the catalogue gives its folder to %@ of %@ too", *other->pack(), owner);
  }
  return std::nullopt;
}

}  // namespace store
