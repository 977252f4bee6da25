/*
 * Builds the inputs the pack tests read: card and Pack document XML strings, a temporary bundle
 * whose Info.plist carries a "Pack" array and serves as the main bundle while it lives, downloaded
 * packs laid out in the store's catalogue and pack folders, and the records that name a pack.
 * Write results are ignored throughout, so a failed write only shows up later as a failed read.
 */
#include "PackFixture.h"

#include "platform/store/AtomicFile.h"
#include "platform/store/PropertyList.h"
#include "pose/packs/VXStoreLayout.h"

namespace packtest {

// Parts come out in the fixed order img, pgpPath, psId, extra, and an empty argument drops its
// element, so card("", "a.pgp") has no psId element at all. Values go in unescaped, which lets
// tests put entities such as &amp; into a psId.
std::string card(const std::string& psId, const std::string& pgp, const std::string& img, const std::string& extra) {
  std::string s = "<carditem>";
  if (!img.empty()) s += "<img src=\"" + img + "\" width=\"200\" height=\"280\"/>";
  if (!pgp.empty()) s += "<pgpPath src=\"" + pgp + "\"/>";
  if (!psId.empty()) s += "<psId>" + psId + "</psId>";
  return s + extra + "</carditem>";
}

std::string document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pack>" + body + "</Pack>\n";
}

// The Info.plist is written before the Bundle is built on the folder, and the bundle it replaces
// is kept so the destructor can put it back.
ScopedBundle::ScopedBundle(const plat::Array& packs) {
  plat::Dictionary info{{"CFBundleDisplayName", "Vexlo"}, {"Pack", packs}};
  (void)plat::writeFileAtomically(dir_.file("Info.plist"), plat::writePropertyList(info));
  previous_ = plat::Bundle::setMain(std::make_shared<plat::Bundle>(dir_.path()));
}

ScopedBundle::~ScopedBundle() { plat::Bundle::setMain(previous_); }

std::string ScopedBundle::write(const std::string& name, const std::string& bytes) const {
  (void)plat::writeFileAtomically(dir_.file(name), bytes);
  return dir_.file(name);
}

void writeDownloadedPack(const std::string& pack, const std::string& xml, int entries) {
  (void)plat::makeDirectories(pose::VXStoreLayout::catalogueFolder());
  (void)plat::writeFileAtomically(pose::VXStoreLayout::catalogueFolder() + "/" + pack, xml);
  // The dereference takes for granted that packFolderPath gives a folder for this name; entries =
  // 3 writes entry0 to entry2.
  std::string folder = *pose::VXStoreLayout::packFolderPath(pack);
  (void)plat::makeDirectories(folder);
  for (int i = 0; i < entries; ++i)
    (void)plat::writeFileAtomically(folder + "/entry" + std::to_string(i), "x");
}

plat::Dictionary record(const std::string& pack, const std::string& productId) {
  // The "verson" key is used as spelled; version and count are always "1".
  return {{"pack", pack}, {"productId", productId}, {"verson", "1"}, {"count", "1"}};
}

}  // namespace packtest
