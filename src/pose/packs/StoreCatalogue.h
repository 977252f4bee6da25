#pragma once
// What the pose picker and the card carousel need of the store catalogue:
// its entries in display order. The store subsystem installs its catalogue
// here at start-up; until it does there is none, and the screens show no
// catalogue entries.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace pose {

// One catalogue entry as the pose side reads it.
struct StoreCatalogueEntry {
  // File name of the pack's document in the catalogue folder; less its
  // extension, the pack's folder under the store.
  std::string pack;
  std::string productId;
  // The pack's display name.
  std::string name;
};

class StoreCatalogue {
 public:
  virtual ~StoreCatalogue() = default;

  // The entries in display order; empty before the catalogue has been read.
  virtual std::vector<StoreCatalogueEntry> storeListArrays() const = 0;
  // The entry at `index`, unset when out of range.
  std::optional<StoreCatalogueEntry> getStoreObjectIndex(long index) const;

  // The installed catalogue, or null before the store installs one.
  static StoreCatalogue* shared();
  // The installed catalogue's entries; none without a catalogue.
  static std::vector<StoreCatalogueEntry> sharedEntries();
  static std::optional<StoreCatalogueEntry> sharedEntry(long index);
  // Installs a catalogue (nullptr: none); returns the previous.
  static std::shared_ptr<StoreCatalogue> setShared(std::shared_ptr<StoreCatalogue> catalogue);
};

}  // namespace pose
