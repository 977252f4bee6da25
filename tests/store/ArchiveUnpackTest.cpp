#include "store/catalog/VXArchiveUnpack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/store/AtomicFile.h"
#include "posegen/PoseBuilder.h"
#include "storegen/ContentTree.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// A failed unpack says what the zip reader found wrong with the archive, not
// only that it did not unpack, and leaves the target as it was.
TEST(ArchiveUnpack, FailureCarriesTheZipReadersReason) {
  std::string bomb = storegen::zipArchive({{"girls/a.txt", "a"}, {"girls/b.txt", std::string(1 << 16, 'z')}});
  bomb = posegen::patchDeclaredSize(bomb, 1, 0xFFFFFFF0u);
  struct Case {
    const char* what;
    std::string archive;
    store::VXArchiveUnpackError code;
    const char* description;
  };
  const Case cases[] = {
      {"dot-dot", storegen::zipArchive({{"girls/a.txt", "a"}, {"../../outside.txt", "evil"}}),
       store::VXArchiveUnpackError::Extract, "ZipBundle: entry escapes target folder"},
      {"zip bomb", bomb, store::VXArchiveUnpackError::Extract, "ZipBundle: archive larger than the limit"},
      {"damaged entry", posegen::corruptDeclaredCrc(storegen::zipArchive({{"girls/a.txt", "abc"}}), 0),
       store::VXArchiveUnpackError::Extract, "Failed to reading zip file"},
      {"not a zip", "garbage, not an archive", store::VXArchiveUnpackError::NotZip, "not a zip archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::TempDir dir;
    const std::string archive = dir.file("pack.zip"), target = dir.file("store");
    ASSERT_TRUE(plat::writeFileAtomically(archive, c.archive).ok());
    fs::create_directories(target + "/girls");
    plat::Result<void> r = store::unpackArchive(archive, target);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().domain(), store::kArchiveUnpackErrorDomain);
    EXPECT_EQ(r.error().code(), long(c.code));
    EXPECT_EQ(r.error().localizedDescription(), c.description);
    EXPECT_TRUE(fs::is_empty(target + "/girls")) << "the target is left as it was";
  }
}

TEST(ArchiveUnpack, CompleteArchiveReplacesItemsOfTheSameName) {
  vxtest::TempDir dir;
  const std::string archive = dir.file("pack.zip"), target = dir.file("store");
  fs::create_directories(target + "/girls");
  ASSERT_TRUE(plat::writeFileAtomically(target + "/girls/old.txt", "old").ok());
  ASSERT_TRUE(plat::writeFileAtomically(archive, storegen::zipArchive({{"girls/a.txt", "a"}})).ok());
  ASSERT_TRUE(store::unpackArchive(archive, target).ok());
  EXPECT_TRUE(fs::exists(target + "/girls/a.txt"));
  EXPECT_FALSE(fs::exists(target + "/girls/old.txt"));
}

}  // namespace
