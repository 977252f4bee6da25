// The store catalogue as the pose side sees it before the store is wired in.

#include <gtest/gtest.h>

#include "pose/packs/StoreCatalogue.h"
#include "support/TestEnvironment.h"

namespace {

using StoreCatalogueTest = vxtest::VexloTest;

TEST_F(StoreCatalogueTest, UnavailableCatalogueHasNoEntriesAndFailsDownloadsOnTheNextPass) {
  pose::StoreCatalogue::setShared(nullptr);
  auto& catalogue = pose::StoreCatalogue::shared();
  EXPECT_TRUE(catalogue.storeListArrays().empty());
  EXPECT_FALSE(catalogue.getStoreObjectIndex(0));
  EXPECT_FALSE(catalogue.getStoreObjectIndex(-1));

  int calls = 0;
  std::optional<plat::Error> error;
  catalogue.downloadPack(0, [&](plat::Result<plat::Dictionary> r) {
    ++calls;
    if (!r) error = r.error();
  });
  EXPECT_EQ(calls, 0) << "answered on the main loop, not inside the call";
  loop().advance(0.1);
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), pose::kStoreCatalogueErrorDomain);
  EXPECT_EQ(error->code(), pose::UnavailableStoreCatalogue::kNotAvailable);
  EXPECT_FALSE(error->localizedDescription().empty());
}

}  // namespace
