// What is left to do for a catalogue entry, from the download records and
// the pack's folder.

#include <gtest/gtest.h>

#include "platform/store/AtomicFile.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/catalog/VXStoreObject.h"
#include "support/TestEnvironment.h"

namespace {

class StoreObjectStatusTest : public vxtest::VexloTest {
 protected:
  // Builds a catalogue entry for the "girls.xml" pack. The rate is set only when one is given, so
  // an empty string leaves it unset.
  store::VXStoreObject entry(const std::string& verson, const std::string& rate = "") {
    store::VXStoreObject e;
    e.setProductId("org.vexlo.girls");
    e.setPack("girls.xml");
    e.setVerson(verson);
    if (!rate.empty()) e.setRate(rate);
    return e;
  }
  // Replaces the whole download-record list kept in the standard defaults.
  void records(plat::Array list) { plat::UserDefaults::standard().setObject(plat::Value(list), "downloadProductLists"); }
  plat::Dictionary record(const std::string& verson, const std::string& pack = "girls.xml") {
    // Each record claims three files, so the pack's folder must hold at least that many to count
    // as downloaded.
    return {{"verson", verson}, {"pack", pack}, {"productId", "org.vexlo.girls"}, {"count", 3}};
  }
  void folderWith(int files) {
    // Creates the pack's folder under the store folder with the given number of files.
    std::string folder = pose::VXStoreLayout::storeFolder() + "/girls";
    ASSERT_TRUE(plat::makeDirectories(folder));
    for (int i = 0; i < files; ++i) ASSERT_TRUE(plat::writeFileAtomically(folder + "/f" + std::to_string(i), "x").ok());
  }
};

TEST_F(StoreObjectStatusTest, StatusFromRecordsAndFolder) {
  struct Case {
    const char* what;
    int files;
    bool withRecord;
    const char* recordVersion;
    std::optional<std::string> status;
  };
  const Case cases[] = {
      {"no records", 3, false, "1.0", "download"},
      {"folder of 2", 2, true, "1.0", "download"},
      {"folder of 3, same version", 3, true, "1.0", std::nullopt},
      {"folder of 3, other version", 3, true, "0.9", "update"},
      {"no folder", -1, true, "1.0", "download"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh environment per case keeps folders and records from leaking into the next case.
    vxtest::TestEnvironment local;
    if (c.files >= 0) folderWith(c.files);
    if (c.withRecord) records({record(c.recordVersion)});
    // Both status methods must agree for an entry that is neither rate-to-unlock nor a bundle.
    EXPECT_EQ(entry("1.0").checkDownloadListStatus(), c.status);
    EXPECT_EQ(entry("1.0").getItemStatus(), c.status);
  }
}

TEST_F(StoreObjectStatusTest, NewestMatchingRecordDecides) {
  folderWith(3);
  // Two records for the same pack: the first in list order (0.9) decides, so the entry needs an
  // update even though a 1.0 record follows.
  records({record("0.9"), record("1.0")});
  EXPECT_EQ(entry("1.0").checkDownloadListStatus(), "update");
}

TEST_F(StoreObjectStatusTest, UnsafePackNamesHaveNoFolder) {
  // A record whose pack names a folder outside the store is skipped.
  ASSERT_TRUE(plat::makeDirectories(pose::VXStoreLayout::storeFolder() + "/../escape"));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(plat::writeFileAtomically(pose::VXStoreLayout::storeFolder() + "/../escape/f" + std::to_string(i), "x").ok());
  store::VXStoreObject e;
  e.setProductId("org.vexlo.girls");
  // The pack name climbs out of the store folder. Even with three files there and a matching
  // record, the status stays "download".
  e.setPack("../escape.xml");
  e.setVerson("1.0");
  records({record("1.0", "../escape.xml")});
  EXPECT_EQ(e.checkDownloadListStatus(), "download");
}

TEST_F(StoreObjectStatusTest, RateToUnlockAndBundles) {
  auto rated = entry("1.0", "true");
  // Before the user has rated, a rate-to-unlock entry offers itself as free.
  EXPECT_EQ(rated.getItemStatus(), "free");
  store::VXStoreObject bundle = entry("1.0", "true");
  bundle.packProductsIds().push_back("a");
  // Marking the current version as rated turns both rate-to-unlock entries into plain download
  // checks.
  plat::UserDefaults::standard().setBool(true, "kRatePromptRatedCurrentVersion");
  EXPECT_EQ(rated.getItemStatus(), "download");
  // A rate-to-unlock bundle after rating answers its own download status.
  EXPECT_EQ(bundle.getItemStatus(), "download");
  store::VXStoreObject plainBundle = entry("1.0");
  plainBundle.packProductsIds().push_back("a");
  // A bundle without rate-to-unlock has no status of its own.
  EXPECT_EQ(plainBundle.getItemStatus(), std::nullopt);
}

TEST_F(StoreObjectStatusTest, AddingARecordReplacesThePacksOldOneAtTheFront) {
  // The old girls record is replaced, not kept, and the other pack's record stays behind the new
  // one, so the count stays at two.
  records({record("0.9", "other.xml"), record("0.9")});
  plat::UserDefaults::standard().setObject(plat::Value("girls/pose01.pgp"), "cameraPosePath");
  store::VXStoreObject e = entry("1.0");
  e.setCount(4);
  auto added = store::VXDownloadRecords::add(e);
  auto all = store::VXDownloadRecords::all();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].asDictionary(), added);
  EXPECT_EQ(added.at("verson").asString(), "1.0");
  EXPECT_EQ(added.at("count").asInt(), 4);
  EXPECT_EQ(all[1].asDictionary().at("pack").asString(), "other.xml");
  // Adding a record also clears the stored camera pose path.
  EXPECT_FALSE(plat::UserDefaults::standard().stringForKey("cameraPosePath"));
  // Written through: a fresh reader of the defaults file sees the record.
  plat::UserDefaults reread(plat::UserDefaults::standard().path());
  EXPECT_EQ(reread.arrayForKey("downloadProductLists")->size(), 2u);
}

}  // namespace
