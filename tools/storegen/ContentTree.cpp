/*
 * Builds the store's content tree from a CatalogueSpec. Store, card and pack-list documents are
 * assembled as text and bundled into unencrypted zips through a temporary file. Each pack archive
 * reuses the built-in packs' own pose archives, and the pictures come from the built-in packs'
 * artwork. writeContentTree calls these builders and writes every result below the root, and
 * readTreeFile maps a request path back to a file in that tree.
 */
#include "storegen/ContentTree.h"

#include <unistd.h>

#include "platform/core/Format.h"
#include "platform/store/AtomicFile.h"
#include "pose/ZipBundle.h"
#include "posegen/PoseBuilder.h"

namespace storegen {

namespace {

// The built-in packs whose artwork the store packs show.
const char* artworkPack(size_t i) { return i % 2 == 0 ? "everyday" : "party"; }

std::string builtInPackFile(size_t packIndex, const std::string& file) {
  return std::string(VX_SOURCE_DIR) + "/resources/packs/" + artworkPack(packIndex) + "/" + file;
}

// The built-in card whose picture and pose a store pack's card n shows.
int builtInCard(int n) { return (n - 1) % 5 + 1; }

// A missing artwork file becomes a generated 8x8 solid PNG, so the tree still gets a non-empty
// picture, which the writer requires.
std::string artworkFile(size_t packIndex, const std::string& file) {
  auto bytes = plat::readFile(builtInPackFile(packIndex, file));
  return bytes ? *bytes : posegen::solidPNG(8, 8, plat::RGBA8{200, 120, 60, 255});
}

// The French element is left out when its name is empty.
std::string names(const std::string& en, const std::string& fr) {
  std::string out = "<en>" + en + "</en>";
  if (!fr.empty()) out += "<fr>" + fr + "</fr>";
  return out;
}

// Writes one element per box kind, and the image file is named after the element. For example,
// stem "girls" gives <smallbox> with ".../img/girls/smallbox.png", the same path writeContentTree
// writes that picture to.
std::string boxes(const std::string& baseUrl, const std::string& stem) {
  std::string out;
  for (const char* box : {"smallbox", "bigbox", "openbox"})
    out += plat::format("<%@><img src=\"%@/img/%@/%@.png\" width=\"120\" height=\"120\"/></%@>\n", box, baseUrl, stem,
                        box, box);
  return out;
}

}  // namespace

// Only the kids pack is rate-to-unlock, and the bundle lists all three product ids.
CatalogueSpec defaultCatalogue() {
  CatalogueSpec spec;
  spec.packs = {
      {"girls.xml", "org.vexlo.store.girls", "Girls", "Filles", "1.0", 4, ""},
      {"couples.xml", "org.vexlo.store.couples", "Couples", "Couples", "1.0", 3, ""},
      {"kids.xml", "org.vexlo.store.kids", "Kids", "Enfants", "1.0", 3, "true"},
  };
  spec.bundles = {{"bundle_all.xml", "org.vexlo.store.bundle", "All packs", "1.0",
                   {"org.vexlo.store.girls", "org.vexlo.store.couples", "org.vexlo.store.kids"}}};
  return spec;
}

// Cuts at the last dot, so "a.b.xml" gives "a.b". A name with no dot, or with its only dot first
// (".xml"), is returned whole.
std::string packStem(const std::string& pack) {
  auto dot = pack.rfind('.');
  return dot == std::string::npos || dot == 0 ? pack : pack.substr(0, dot);
}

// For packs, " poses" is appended only to the English description. A bundle's count is the number
// of its product ids rather than a pose count.
std::string storeDocument(const CatalogueSpec& spec, const std::string& baseUrl) {
  std::string doc = "<html><body>\n<Products>\n";
  for (const auto& p : spec.packs) {
    std::string stem = packStem(p.pack);
    doc += plat::format("<Product id=\"%@\">\n<name>%@</name>\n<description>%@</description>\n", p.productId,
                        names(p.name, p.localName), names(p.name + " poses", p.localName));
    doc += plat::format("<pack>%@</pack>\n<verson>%@</verson>\n<count>%d</count>\n<downloadurl>%@/packs/%@.zip</downloadurl>\n",
                        p.pack, p.verson, p.poses, baseUrl, stem);
    if (!p.rate.empty()) doc += "<rate>" + p.rate + "</rate>\n";
    doc += boxes(baseUrl, stem) + "</Product>\n";
  }
  for (const auto& b : spec.bundles) {
    doc += plat::format("<ProductPack id=\"%@\">\n<name>%@</name>\n<description>%@</description>\n", b.productId,
                        names(b.name, ""), names(b.name, ""));
    doc += plat::format("<pack>%@</pack>\n<verson>%@</verson>\n<count>%d</count>\n", b.pack, b.verson,
                        static_cast<int>(b.productIds.size()));
    doc += boxes(baseUrl, packStem(b.pack)) + "</ProductPack>\n";
  }
  return doc + "</Products>\n</body></html>\n";
}

// Cards are numbered from 1 with two digits. Pose 3 of "girls.xml" gives "img/girls/pose03.png",
// pgpPath "girls/pose03.pgp" with no base address, and psId "girls-03". The card's rate is "true"
// only when the pack's rate is exactly "true".
std::string packDocument(const PackSpec& pack, const std::string& baseUrl) {
  std::string stem = packStem(pack.pack);
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pack>\n";
  for (int i = 1; i <= pack.poses; ++i) {
    doc += plat::format(
        "  <carditem>\n    <img src=\"%@/img/%@/pose%02d.png\" width=\"180\" height=\"226\"/>\n"
        "    <pgpPath src=\"%@/pose%02d.pgp\"/>\n    <psId>%@-%02d</psId>\n    <front>false</front>\n"
        "    <rate>%@</rate>\n  </carditem>\n",
        baseUrl, stem, i, stem, i, stem, i, pack.rate == "true" ? "true" : "false");
  }
  return doc + "</Pack>\n";
}

// ZipBundle writes to a path, so the archive goes through a mkstemp file that is read back and
// then unlinked. The descriptor is closed because only the file name is needed.
std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
  char path[] = "/tmp/vexlo-storegen-XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) return {};
  ::close(fd);
  bool ok = false;
  {
    // The zip object is scoped so it is destroyed before the file is read back.
    pose::ZipBundle zip;
    ok = zip.CreateZipFile2(path);
    // Once one step fails, no further entries are added.
    for (const auto& [name, bytes] : entries) ok = ok && zip.addDataToZip(bytes, name);
    // CloseZipFile2 is evaluated before ok, so the archive is closed even after a failed add.
    ok = zip.CloseZipFile2() && ok;
  }
  auto bytes = plat::readFile(path);
  ::unlink(path);
  // Any failure gives an empty string, which the tree writer reports as nothing to write.
  return ok && bytes ? *bytes : std::string();
}

std::string catalogueArchive(const CatalogueSpec& spec, const std::string& baseUrl) {
  std::vector<std::pair<std::string, std::string>> entries{{"vexlo_pro_store/store.html", storeDocument(spec, baseUrl)}};
  for (const auto& p : spec.packs) entries.push_back({"vexlo_pro_store/" + p.pack, packDocument(p, baseUrl)});
  for (const auto& b : spec.bundles) {
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PackList>\n";
    for (const auto& id : b.productIds) list += "  <packproductId>" + id + "</packproductId>\n";
    entries.push_back({"vexlo_pro_store/" + b.pack, list + "</PackList>\n"});
  }
  return zipArchive(entries);
}

// Card i takes built-in pose builtInCard(i), so cards 6 and 7 reuse poses 1 and 2. One missing
// built-in pose makes the whole archive empty.
std::string packArchive(const PackSpec& pack, size_t packIndex) {
  std::string stem = packStem(pack.pack);
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 1; i <= pack.poses; ++i) {
    // The pose the card's picture shows, as the built-in pack draws it.
    auto bytes = plat::readFile(builtInPackFile(packIndex, plat::format("pose%02d.pgp", builtInCard(i))));
    if (!bytes) return {};
    entries.push_back({plat::format("%@/pose%02d.pgp", stem, i), *bytes});
  }
  entries.push_back({stem + "/pack.txt", pack.name + " " + pack.verson + "\n"});
  return zipArchive(entries);
}

std::optional<std::string> writeContentTree(const std::string& root, const std::string& baseUrl,
                                            const CatalogueSpec& spec) {
  // The parent folder is made before the bytes are checked. Empty bytes, such as a failed archive,
  // count as an error.
  auto write = [&](const std::string& rel, const std::string& bytes) -> std::optional<std::string> {
    std::string path = root + "/" + rel;
    if (!plat::makeDirectories(path.substr(0, path.rfind('/')))) return "cannot make the folder of " + rel;
    if (bytes.empty()) return "nothing to write for " + rel;
    if (auto written = plat::writeFileAtomically(path, bytes); !written.ok()) return written.error().localizedDescription();
    return std::nullopt;
  };
  // The catalogue is built once, so the review archive is byte-for-byte the same as the main one.
  std::string catalogue = catalogueArchive(spec, baseUrl);
  if (auto e = write("vexlo_pro_store.zip", catalogue)) return e;
  if (auto e = write("vexlo_pro_store_review.zip", catalogue)) return e;
  for (size_t i = 0; i < spec.packs.size(); ++i) {
    const auto& p = spec.packs[i];
    std::string stem = packStem(p.pack);
    // The pack index selects the artwork, so packs alternate between the two built-in packs.
    if (auto e = write("packs/" + stem + ".zip", packArchive(p, i))) return e;
    for (const char* box : {"smallbox", "bigbox", "openbox"})
      if (auto e = write(plat::format("img/%@/%@.png", stem, box), artworkFile(i, "box@2x.png"))) return e;
    for (int n = 1; n <= p.poses; ++n) {
      std::string picture = artworkFile(i, plat::format("pose%02d@2x.png", builtInCard(n)));
      if (auto e = write(plat::format("img/%@/pose%02d.png", stem, n), picture)) return e;
    }
  }
  for (const auto& b : spec.bundles)
    for (const char* box : {"smallbox", "bigbox", "openbox"})
      if (auto e = write(plat::format("img/%@/%@.png", packStem(b.pack), box), artworkFile(0, "box@2x.png"))) return e;
  return std::nullopt;
}

std::optional<std::string> readTreeFile(const std::string& root, const std::string& requestPath) {
  // The query is dropped and leading slashes are stripped, so "/packs/girls.zip?x=1" becomes
  // "packs/girls.zip". An empty result, or one containing ".." or a NUL, is refused.
  std::string rel = requestPath.substr(0, requestPath.find('?'));
  while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  if (rel.empty() || rel.find("..") != std::string::npos || rel.find('\0') != std::string::npos) return std::nullopt;
  auto bytes = plat::readFile(root + "/" + rel);
  if (!bytes) return std::nullopt;
  return *bytes;
}

}  // namespace storegen
