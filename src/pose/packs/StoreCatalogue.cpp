#include "pose/packs/StoreCatalogue.h"

#include "platform/core/RunLoop.h"
#include "platform/store/Bundle.h"

namespace pose {

namespace {
std::shared_ptr<StoreCatalogue>& installed() {
  static std::shared_ptr<StoreCatalogue> catalogue;
  return catalogue;
}
}  // namespace

std::optional<StoreCatalogueEntry> StoreCatalogue::getStoreObjectIndex(long index) const {
  auto entries = storeListArrays();
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return std::nullopt;
  return entries[static_cast<size_t>(index)];
}

StoreCatalogue& StoreCatalogue::shared() {
  auto& c = installed();
  if (!c) c = std::make_shared<UnavailableStoreCatalogue>();
  return *c;
}

std::shared_ptr<StoreCatalogue> StoreCatalogue::setShared(std::shared_ptr<StoreCatalogue> catalogue) {
  std::swap(installed(), catalogue);
  return catalogue;
}

void UnavailableStoreCatalogue::downloadPack(long, DownloadCompletion completion) {
  if (!completion) return;
  // Answered on the next pass of the main loop, as a real download would.
  plat::RunLoop::main().post([completion = std::move(completion)] {
    completion(plat::Error::withDescription(
        kStoreCatalogueErrorDomain, kNotAvailable,
        plat::Bundle::main().localizedString("The store catalogue is not available.", "", "text")));
  });
}

}  // namespace pose
