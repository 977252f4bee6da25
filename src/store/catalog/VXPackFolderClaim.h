#pragma once
// One folder, one product. A pack unpacks into the folder named after its
// pack less the extension, so "girls.xml", "girls.json" and "Girls" (on a
// file system that ignores case) all name one folder; a second product
// unpacked there would replace the first one's pack whole. The folder
// belongs to the product whose pack is installed there (its download
// record); a folder that no installed pack holds but that catalogue
// entries of two products name belongs to neither, since nothing tells
// which one the catalogue meant. Main thread.

#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "store/catalog/VXStoreDocument.h"

namespace store {

class VXStoreObject;

// Why `pack`'s folder is not `product`'s (for the log, naming the other
// pack and product): the download `records` hold a pack of another product
// installed there. Unset when they do not.
std::optional<std::string> packFolderHeldByAnother(const std::string& pack, const std::string& product,
                                                   const plat::Array& records);

// Why `entry`'s pack folder is not its product's to fill (for the log,
// naming the other pack and product), or unset when it is: `records` are
// the download records, `catalogue` the entries (bundles have no folder
// and claim none).
std::optional<std::string> packFolderClaimedByAnother(const VXStoreObject& entry, const VXStoreList& catalogue,
                                                      const plat::Array& records);

}  // namespace store
