/*
 * Generates the store's content tree into a temporary folder and checks each demo card against the
 * built-in packs: the card's picture must be byte-identical to a built-in card picture, and the
 * pose zipped for it byte-identical to that built-in card's pose file.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/Format.h"
#include "platform/store/AtomicFile.h"
#include "pose/ZipBundle.h"
#include "storegen/ContentTree.h"
#include "support/TestEnvironment.h"

namespace {

// The entries of a zip archive by name.
std::map<std::string, std::string> entriesOf(const std::string& archive) {
  // An archive that will not open gives an empty map, so every pose lookup in it fails its
  // assertion; a repeated entry name keeps the last entry's data.
  std::map<std::string, std::string> out;
  pose::ZipBundle zip;
  if (!zip.UnzipOpenFile(archive)) return out;
  if (auto entries = zip.UnzipFileToArray())
    for (auto& e : *entries) out[e.name] = std::move(e.data);
  (void)zip.UnzipCloseFile();
  return out;
}

// The store's demo packs lay the same guide over the camera as the built-in
// packs (the figure's pose, translucent white), and each card's pose is the
// one its picture shows.
TEST(StoreContentTree, EachCardsPoseIsTheBuiltInPoseItsPictureShows) {
  vxtest::TempDir root;
  const auto spec = storegen::defaultCatalogue();
  ASSERT_FALSE(storegen::writeContentTree(root.path(), "http://127.0.0.1:9", spec));
  const std::string packs = std::string(VX_SOURCE_DIR) + "/resources/packs/";
  for (const auto& pack : spec.packs) {
    const std::string stem = storegen::packStem(pack.pack);
    const auto entries = entriesOf(root.file("packs/" + stem + ".zip"));
    for (int n = 1; n <= pack.poses; ++n) {
      SCOPED_TRACE(stem + " card " + std::to_string(n));
      const auto picture = plat::readFile(root.file(plat::format("img/%@/pose%02d.png", stem, n)));
      ASSERT_TRUE(picture);
      const auto pose = entries.find(plat::format("%@/pose%02d.pgp", stem, n));
      ASSERT_NE(pose, entries.end());
      bool matched = false;
      // The first match wins: once matched, the inner loop stops; for party the sixth read finds
      // no file, since that pack has five cards, and is skipped.
      for (const char* builtIn : {"everyday", "party"})
        for (int card = 1; card <= 6 && !matched; ++card) {
          const auto builtInPicture = plat::readFile(packs + builtIn + plat::format("/pose%02d@2x.png", card));
          if (!builtInPicture || *builtInPicture != *picture) continue;
          matched = true;
          // A missing built-in pose file reads as an empty string and so fails the comparison.
          EXPECT_EQ(plat::readFile(packs + builtIn + plat::format("/pose%02d.pgp", card)).value_or(""), pose->second)
              << "the pose is not the one the card's picture shows";
        }
      EXPECT_TRUE(matched) << "the card's picture is none of the built-in ones";
    }
  }
}

}  // namespace
