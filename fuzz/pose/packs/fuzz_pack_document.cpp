// Pack documents from outside: the card rules over the SAX reader must end
// every input with one outcome, never crash, and never hand out a card whose
// archive path leaves its folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pose/packs/PackXmlReader.h"
#include "pose/packs/VXCardDocumentRules.h"
#include "pose/packs/VXStoreLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pose::VXCardDocumentRules rules(nullptr, [](std::shared_ptr<pose::VXCardObject> card) {
    if (!pose::VXStoreLayout::isSafeCardAddress(card->pgpPath())) std::abort();
    (void)card->imageObject();
  });
  (void)pose::PackXmlReader::parse(std::string_view(reinterpret_cast<const char*>(data), size), rules);
  return 0;
}
