// The remote-image cache's pixel budget and disk files, and the image view
// over it against the loopback content server.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "posegen/PoseBuilder.h"
#include "store/StoreStage.h"
#include "store/VXImageView.h"
#include "store/catalog/VXURLCache.h"

namespace {

// Blank picture of the given size; only its pixel count and identity matter to these tests.
std::shared_ptr<plat::Image> imageCacheTestImage(int w, int h) { return plat::Image::create(w, h); }

class ImageCacheTest : public vxtest::VexloTest {
 protected:
  // iPhone2,1 maps to the small budget in the table below, which the eviction test relies on.
  store::VXURLCache cache{"iPhone2,1"};
};

TEST_F(ImageCacheTest, BudgetByMachine) {
  struct Case {
    const char* machine;
    uint32_t budget;
  };
  // x86_64 gets the large budget, which the image-view tests use for their shared cache.
  for (const Case& c : {Case{"iPhone10,1", store::VXURLCache::kLargeBudget}, Case{"iPhone2,1", store::VXURLCache::kSmallBudget},
                        Case{"iPhone3,1", store::VXURLCache::kMediumBudget}, Case{"iPad2,5", store::VXURLCache::kMediumBudget},
                        Case{"iPad1,1", store::VXURLCache::kSmallBudget}, Case{"iPod4,1", store::VXURLCache::kMediumBudget},
                        Case{"iPod5,1", store::VXURLCache::kLargeBudget}, Case{"x86_64", store::VXURLCache::kLargeBudget}}) {
    EXPECT_EQ(store::VXURLCache::budgetForMachine(c.machine), c.budget) << c.machine;
  }
}

TEST_F(ImageCacheTest, EvictsTheOldestByPixelsAndNeverKeepsAMegapixel) {
  // 1024 x 1024 = 1,048,576 pixels is refused outright while 1000 x 1000 = 1,000,000 is kept, so
  // the cut lies between the two.
  cache.storeImage(imageCacheTestImage(1024, 1024), "big");
  EXPECT_EQ(cache.imageCount(), 0u);
  EXPECT_EQ(cache.totalPixelCount(), 0u);
  for (const char* url : {"a", "b", "c"}) cache.storeImage(imageCacheTestImage(1000, 1000), url);
  EXPECT_EQ(cache.totalPixelCount(), 3000000u);
  // Storing "a" again leaves b as the oldest, so adding d drops b and the total stays at three
  // million.
  cache.storeImage(imageCacheTestImage(1000, 1000), "a");  // the same address counts once and moves to the end
  EXPECT_EQ(cache.totalPixelCount(), 3000000u);
  cache.storeImage(imageCacheTestImage(1000, 1000), "d");
  EXPECT_FALSE(cache.imageForURL("b", false));
  EXPECT_TRUE(cache.imageForURL("a", false));
  EXPECT_TRUE(cache.imageForURL("c", false));
  EXPECT_TRUE(cache.imageForURL("d", false));
  EXPECT_EQ(cache.totalPixelCount(), 3000000u);
  cache.removeURL("c", false);
  EXPECT_EQ(cache.totalPixelCount(), 2000000u) << "a forgotten image's pixels leave the total";
}

TEST_F(ImageCacheTest, DiskFilesByDigestSurviveAMemoryWarning) {
  const std::string url = "http://example.invalid/box.png";
  // The key has 32 characters, the length of an MD5 digest in hex, and the file name is the digest
  // of the full address.
  EXPECT_EQ(cache.keyForURL(url).size(), 32u);
  EXPECT_EQ(cache.cachePathForURL(url), env.root() + "/Caches/cacheImg/" + store::VXURLCache::md5Hash(url));
  ASSERT_TRUE(plat::writeFileAtomically(cache.cachePathForURL(url), posegen::solidPNG(10, 20, plat::RGBA8{1, 2, 3, 255})).ok());
  // The file was written directly, not through the cache, so this read loads it from disk into
  // memory and the count becomes 1.
  auto image = cache.imageForURL(url);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 10);
  EXPECT_EQ(cache.imageCount(), 1u);
  // false clears only memory; true also deletes the files but keeps the cache folder itself.
  cache.removeAll(false);
  EXPECT_EQ(cache.imageCount(), 0u);
  EXPECT_TRUE(plat::fileExists(cache.cachePathForURL(url)));
  cache.removeAll(true);
  EXPECT_FALSE(plat::fileExists(cache.cachePathForURL(url)));
  EXPECT_TRUE(plat::fileExists(cache.cachePath()));
}

class ImageViewTest : public ::testing::Test {
 protected:
  storetest::StoreStage stage;
  // Each test gets a fresh shared cache with the large budget; the destructor drops the view
  // first, then puts the previous cache back.
  std::shared_ptr<store::VXURLCache> previous = store::VXURLCache::setShared(std::make_shared<store::VXURLCache>("x86_64"));
  std::shared_ptr<plat::Image> placeholder = imageCacheTestImage(4, 4);
  std::shared_ptr<VXImageView> view = std::make_shared<VXImageView>(plat::Rect(0, 0, 120, 120));

  ImageViewTest() { view->setDefaultImage(placeholder); }
  ~ImageViewTest() override {
    view.reset();
    store::VXURLCache::setShared(previous);
  }
  std::string url(const std::string& path) { return stage.baseUrl() + path; }
  void load(const std::string& address) {
    view->setUrlPath(address);
    // An ASSERT here only returns from load, not from the test.
    ASSERT_TRUE(stage.runUntil([&] { return !view->isLoading(); }));
  }
};

TEST_F(ImageViewTest, RemotePictureLandsAfterThePlaceholderAndComesFromTheCacheAfterwards) {
  std::vector<std::shared_ptr<plat::Image>> shown;
  view->setUrlPath(url("/img/girls/bigbox.png"));
  // The placeholder shows at once, before any reply.
  EXPECT_EQ(view->image(), placeholder);
  ASSERT_TRUE(stage.runUntil([&] { return !view->isLoading(); }));
  ASSERT_NE(view->image(), placeholder);
  EXPECT_GT(view->image()->width(), 4);
  EXPECT_TRUE(plat::fileExists(store::VXURLCache::sharedCache().cachePathForURL(url("/img/girls/bigbox.png"))));
  // The same address again starts nothing.
  view->setUrlPath(url("/img/girls/bigbox.png"));
  EXPECT_FALSE(view->isLoading());
  auto other = std::make_shared<VXImageView>(plat::Rect(0, 0, 120, 120));
  store::VXURLCache::sharedCache().removeAll(false);
  // With memory cleared, a second view finds the disk file and has its picture without loading, so
  // the server saw only the first request.
  other->setUrlPath(url("/img/girls/bigbox.png"));
  EXPECT_FALSE(other->isLoading()) << "read from the disk cache";
  EXPECT_TRUE(other->image());
  EXPECT_EQ(stage.requestsFor("/img/girls/bigbox.png"), 1u);
}

TEST_F(ImageViewTest, FailedPicturesKeepThePlaceholderAndCacheNothing) {
  // One address answers with text rather than a picture; the test gives the other no answer.
  stage.answer("/img/broken.png", vxtest::LoopbackResponse::text("not a picture"));
  for (const char* path : {"/img/missing.png", "/img/broken.png"}) {
    SCOPED_TRACE(path);
    load(url(path));
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_FALSE(plat::fileExists(store::VXURLCache::sharedCache().cachePathForURL(url(path))));
  }
  // An empty address keeps the placeholder as well.
  load("");
  EXPECT_EQ(view->image(), placeholder);
}

TEST_F(ImageViewTest, StopLoadingDetachesTheView) {
  vxtest::LoopbackResponse held;
  held.hold = true;
  stage.answer("/img/held.png", held);
  view->setUrlPath(url("/img/held.png"));
  // Waits until the request reaches the server, so stopLoading cancels a load already in flight.
  ASSERT_TRUE(stage.server.waitForHeld(1, 10));
  view->stopLoading();
  stage.server.releaseHeld();
  // A predicate that never holds just runs the loop for 0.2 s, giving a late reply the chance to
  // reach the view.
  stage.env.loop().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_FALSE(view->isLoading());
}

// A picture is held to the cache's largest picture file (the picture limit
// unless told otherwise) as its bytes arrive: an endless body stops there,
// the log says so in words, the placeholder stays, and no file is left in
// the cache or among the temporary files.
TEST_F(ImageViewTest, AnEndlessPictureStopsAtThePictureLimit) {
  EXPECT_EQ(store::VXURLCache("x86_64").maxFileBytes(), plat::Image::kMaxFileBytes);
  // 1 << 20 bytes is the 1 MB that the log message names.
  store::VXURLCache::sharedCache().setMaxFileBytes(1 << 20);
  auto endless = vxtest::LoopbackResponse::endlessBody("image/png");
  endless.closeAfterBodyBytes = 8 << 20;  // ends, so a download without a limit ends too
  stage.answer("/img/endless.png", endless);
  plat::LogCapture log;
  load(url("/img/endless.png"));
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_TRUE(log.contains("VXImageView: the picture at " + url("/img/endless.png") +
                           " is larger than 1 MB; the download was stopped."));
  EXPECT_FALSE(plat::fileExists(store::VXURLCache::sharedCache().cachePathForURL(url("/img/endless.png"))));
  std::error_code ec;
  // Nothing of the stopped download may remain among the temporary files.
  EXPECT_TRUE(std::filesystem::is_empty(plat::Paths::shared().temporary(), ec));
}

}  // namespace
