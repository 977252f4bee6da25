#pragma once
// The rules of the catalogue document "store.html": an XML document of
// "Product" and "ProductPack" entries with their language texts, pack names,
// versions, counts, download addresses and box pictures. Reads bytes only:
// the pack lists of bundle entries come through `PackListReader`, so the
// rules can run (and be fuzzed) without files. One parse at a time per
// object; the object keeps the entry list and the last language text
// between parses, as the catalogue does.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace store {

class VXStoreObject;
using VXStoreList = std::vector<std::shared_ptr<VXStoreObject>>;

class VXStoreDocument {
 public:
  // The product ids a bundle's pack-list file names (by the entry's `pack`).
  using PackListReader = std::function<std::vector<std::string>(const std::string& pack)>;

  VXStoreDocument(std::string curlang, PackListReader packList);

  // Parses one document into the list ("Products" empties it first). A
  // failure's description is the parser's error text (entries read before
  // the fault stay).
  plat::Result<void> parse(std::string_view bytes);

  VXStoreList& storeList() { return list_; }
  const VXStoreList& storeList() const { return list_; }
  void setStoreList(VXStoreList list) { list_ = std::move(list); }
  const std::string& curlang() const { return curlang_; }
  const std::string& langContent() const { return langContent_; }
  void setLangContent(std::string text) { langContent_ = std::move(text); }

 private:
  class Rules;
  std::string curlang_;
  PackListReader packList_;
  VXStoreList list_;
  std::string langContent_;
};

// Moves the entries the user already has to the end, keeping the walk order
// in both groups: bundles, and entries whose version, product id and pack
// all equal those of a download record.
void moveOwnedToEnd(VXStoreList& list, const plat::Array& records);

}  // namespace store
