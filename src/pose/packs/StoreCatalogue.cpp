/*
 * Keeps the single installed catalogue in a function-local shared pointer. The static accessors
 * read it, and setShared replaces it and returns the old one.
 */
#include "pose/packs/StoreCatalogue.h"

namespace pose {

namespace {
std::shared_ptr<StoreCatalogue>& installed() {
  static std::shared_ptr<StoreCatalogue> catalogue;
  return catalogue;
}
}  // namespace

std::optional<StoreCatalogueEntry> StoreCatalogue::getStoreObjectIndex(long index) const {
  auto entries = storeListArrays();
  // Negative or past-the-end indexes give no entry. Each call copies the full entry list.
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return std::nullopt;
  return entries[static_cast<size_t>(index)];
}

// The pointer carries no ownership and stays valid only until setShared replaces the catalogue.
StoreCatalogue* StoreCatalogue::shared() { return installed().get(); }

std::vector<StoreCatalogueEntry> StoreCatalogue::sharedEntries() {
  auto* c = shared();
  return c ? c->storeListArrays() : std::vector<StoreCatalogueEntry>{};
}

std::optional<StoreCatalogueEntry> StoreCatalogue::sharedEntry(long index) {
  auto* c = shared();
  return c ? c->getStoreObjectIndex(index) : std::nullopt;
}

std::shared_ptr<StoreCatalogue> StoreCatalogue::setShared(std::shared_ptr<StoreCatalogue> catalogue) {
  std::swap(installed(), catalogue);
  return catalogue;
}

}  // namespace pose
