// Catalogue documents from the content server: the catalogue rules over the
// SAX reader must end every input with one outcome and never crash; the
// ordering of owned entries must keep every entry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/catalog/VXStoreDocument.h"
#include "store/catalog/VXStoreObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  store::VXStoreDocument doc("fr", [](const std::string& pack) {
    return pack.empty() ? std::vector<std::string>{} : std::vector<std::string>{pack};
  });
  (void)doc.parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const size_t before = doc.storeList().size();
  plat::Array records{plat::Dictionary{{"verson", "1"}, {"pack", "a.xml"}, {"productId", "a"}}};
  store::moveOwnedToEnd(doc.storeList(), records);
  if (doc.storeList().size() != before) std::abort();
  for (const auto& e : doc.storeList())
    if (!e) std::abort();
  return 0;
}
