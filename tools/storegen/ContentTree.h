#pragma once
// The store's content server tree, generated: the catalogue archives
// ("vexlo_pro_store.zip" and the review one, holding
// "vexlo_pro_store/store.html", the packs' card documents and the bundles'
// pack lists), one archive per pack ("packs/<name>.zip", pose archives
// written by the pose-archive writer), and the box and card pictures
// ("img/...", the built-in packs' artwork). Addresses inside the documents
// start with the server's base address, so the tree is written for a
// server whose port is known.

#include <optional>
#include <string>
#include <vector>

namespace storegen {

struct PackSpec {
  std::string pack;       // "girls.xml"
  std::string productId;
  std::string name;       // English
  std::string localName;  // French, empty: none
  std::string verson;
  int poses = 3;
  std::string rate;  // "true" for rate-to-unlock
};

struct BundleSpec {
  std::string pack;  // the pack-list file, "bundle.xml"
  std::string productId;
  std::string name;
  std::string verson;
  std::vector<std::string> productIds;
};

struct CatalogueSpec {
  std::vector<PackSpec> packs;
  std::vector<BundleSpec> bundles;
};

// Three packs (one rate-to-unlock) and a bundle of all three.
CatalogueSpec defaultCatalogue();

// The catalogue document for `spec`, addresses below `baseUrl`.
std::string storeDocument(const CatalogueSpec& spec, const std::string& baseUrl);
// The card document of one pack.
std::string packDocument(const PackSpec& pack, const std::string& baseUrl);
// The pack's folder name: its file name less the extension.
std::string packStem(const std::string& pack);

// A zip archive of (name, bytes) entries, unencrypted; empty on failure.
std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries);
// The catalogue archive: "vexlo_pro_store/" + store.html, card documents, pack lists.
std::string catalogueArchive(const CatalogueSpec& spec, const std::string& baseUrl);
// A pack's archive: "<stem>/poseNN.pgp" entries and "<stem>/pack.txt". The
// poses are the built-in packs' own (the everyday pack's for the first pack,
// the party pack's for the second, and so on in turn), matching the card
// pictures; empty on failure.
std::string packArchive(const PackSpec& pack, size_t packIndex);

// Writes the whole tree below `root`; the reason on failure.
std::optional<std::string> writeContentTree(const std::string& root, const std::string& baseUrl,
                                            const CatalogueSpec& spec = defaultCatalogue());

// The file for a request path below `root` ("/packs/girls.zip"); unset when
// missing or when the path would leave `root`.
std::optional<std::string> readTreeFile(const std::string& root, const std::string& requestPath);

}  // namespace storegen
