// The store catalogue as the pose side sees it: none before the store
// installs one, then the installed one's entries.

#include <gtest/gtest.h>

#include "pose/packs/StoreCatalogue.h"
#include "support/TestEnvironment.h"

namespace {

class StoreCatalogueTestCatalogue : public pose::StoreCatalogue {
 public:
  std::vector<pose::StoreCatalogueEntry> storeListArrays() const override { return {{"a.xml", "a", "A"}}; }
};

using StoreCatalogueTest = vxtest::VexloTest;

TEST_F(StoreCatalogueTest, NoneBeforeInstallThenTheInstalledEntries) {
  auto previous = pose::StoreCatalogue::setShared(nullptr);
  EXPECT_EQ(pose::StoreCatalogue::shared(), nullptr);
  EXPECT_TRUE(pose::StoreCatalogue::sharedEntries().empty());
  EXPECT_FALSE(pose::StoreCatalogue::sharedEntry(0));

  pose::StoreCatalogue::setShared(std::make_shared<StoreCatalogueTestCatalogue>());
  ASSERT_EQ(pose::StoreCatalogue::sharedEntries().size(), 1u);
  EXPECT_EQ(pose::StoreCatalogue::sharedEntry(0)->productId, "a");
  EXPECT_FALSE(pose::StoreCatalogue::sharedEntry(1));
  EXPECT_FALSE(pose::StoreCatalogue::sharedEntry(-1));
  pose::StoreCatalogue::setShared(previous);
}

}  // namespace
