// The camera's pack picker: its list (store box, downloaded packs newest
// first, built-in packs), where it starts, the report of a pack whose folder
// is gone, and packs downloaded while it shows.

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/VXAppDelegateServices.h"
#include "kit/VXViewController.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/VXCameraCarousel.h"
#include "store/VXCameraCarouselHost.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/VXImageView.h"
#include "store/VXSmallBoxView.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"
#include "support/TestEnvironment.h"

namespace cameracarouseltest {

// Stands in as the carousel's host and as the view that make() adds each carousel to; every host
// call is kept in `calls` as a short string, so a test can compare the whole sequence or only its
// last entry.
class RecordingBrowser : public plat::View, public store::VXCameraCarouselHost {
 public:
  void changeTitle(const std::string& text) override { calls.push_back("title " + text); }
  void showCardDescription(const std::optional<std::string>& text) override {
    calls.push_back(text ? "description" : "no description");
  }
  void showPackCards(long index) override { calls.push_back("cards " + std::to_string(index)); }
  // Keeps only the last path component, so a built-in pack at .../everyday.xml is recorded as
  // "local everyday.xml org.vexlo.pack.everyday"; with no slash, rfind gives npos, npos + 1 wraps
  // to 0, and the whole path is kept.
  void showLocalPackCards(const std::string& path, const std::string& productId) override {
    calls.push_back("local " + path.substr(path.rfind('/') + 1) + " " + productId);
  }
  std::vector<std::string> calls;
};

class CameraCarouselTest : public vxtest::VexloTest {
 protected:
  // Installs a main bundle and this test's catalogue as the shared ones, keeping the previous ones
  // for the destructor to put back in reverse order; the catalogue then holds A, B and C at
  // indexes 0, 1 and 2.
  CameraCarouselTest() {
    previousBundle_ = plat::Bundle::setMain(std::make_shared<plat::Bundle>(plat::Bundle::findResources()));
    previousStore_ = store::VXStoreInstance::setShared(catalogue);
    // Catalogue order differs from download order on purpose.
    for (const char* id : {"A", "B", "C"}) {
      auto entry = std::make_shared<store::VXStoreObject>();
      entry->setProductId(std::string(id));
      entry->setPack(std::string(id) + ".xml");
      entry->setName(std::string("Pack ") + id);
      entry->setVerson(std::string("1.0"));
      // Open box 150x140 and small box 100x90: the first test expects a pack box of 150x140 with
      // its picture at (25, 50), that is (150 - 100) / 2 across and 140 - 90 down.
      entry->openbox().setWidth(std::string("150"));
      entry->openbox().setHeight(std::string("140"));
      entry->smallbox().setWidth(std::string("100"));
      entry->smallbox().setHeight(std::string("90"));
      list.push_back(entry);
    }
    catalogue->setStoreListArrays(list);
  }
  ~CameraCarouselTest() override {
    store::VXStoreInstance::setShared(previousStore_);
    plat::Bundle::setMain(previousBundle_);
  }
  // Records a download of `id` (newest first), with a folder of `entries` files.
  void own(const char* id, int entries = 3) {
    // The id must be in the catalogue, because the entry is dereferenced unchecked. Each call adds
    // a record and writes files f0, f1, ... into the pack folder; passing 2 for B is what makes
    // B's folder count as incomplete below.
    auto entry = catalogue->getStoreObjectByProductId(id);
    store::VXDownloadRecords::add(*entry);
    const std::string folder = *pose::VXStoreLayout::packFolderPath(*entry->pack());
    (void)plat::makeDirectories(folder);
    for (int i = 0; i < entries; ++i) (void)plat::writeFileAtomically(folder + "/f" + std::to_string(i), "x");
  }
  std::shared_ptr<store::VXCameraCarousel> make() {
    auto carousel = store::VXCameraCarousel::create(plat::Rect(0, 0, 320, 154));
    browser->addSubview(carousel);
    return carousel;
  }
  // Item 0 is labelled "store" without looking at its entry; other items show the entry's name, an
  // empty string if it has none, and "-" where there is no entry.
  static std::vector<std::string> titles(store::VXCameraCarousel& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.getShowCount(); ++i) {
      auto entry = c.getObjectIndex(i);
      out.push_back(i == 0 ? "store" : entry ? entry->name().value_or("") : "-");
    }
    return out;
  }

  std::shared_ptr<store::VXStoreInstance> catalogue = store::VXStoreInstance::create("http://127.0.0.1:9", "en");
  store::VXStoreList list;
  std::shared_ptr<RecordingBrowser> browser = std::make_shared<RecordingBrowser>();

 private:
  std::shared_ptr<plat::Bundle> previousBundle_;
  std::shared_ptr<store::VXStoreInstance> previousStore_;
};

TEST_F(CameraCarouselTest, StoreBoxThenDownloadedNewestFirstThenBuiltIn) {
  own("C");
  own("A");
  // A record the catalogue does not know is left out.
  auto stranger = std::make_shared<store::VXStoreObject>();
  stranger->setProductId(std::string("X"));
  stranger->setPack(std::string("X.xml"));
  store::VXDownloadRecords::add(*stranger);
  auto c = make();
  // A was recorded last, so it comes before C; B was never recorded and X is unknown to the
  // catalogue, so neither appears, and the two built-in packs follow.
  EXPECT_EQ(titles(*c), (std::vector<std::string>{"store", "Pack A", "Pack C", "Everyday", "Party"}));
  auto* storeBox = dynamic_cast<store::VXSmallBoxView*>(c->itemViewAtIndex(0).get());
  ASSERT_TRUE(storeBox);
  EXPECT_EQ(storeBox->tag(), store::VXCameraCarousel::kStoreBoxTag);
  EXPECT_EQ(storeBox->frame().size, plat::Size(150, 150));
  auto* packBox = dynamic_cast<store::VXSmallBoxView*>(c->itemViewAtIndex(1).get());
  ASSERT_TRUE(packBox);
  EXPECT_EQ(packBox->frame().size, plat::Size(150, 140));
  EXPECT_EQ(packBox->packName(), std::optional<std::string>("Pack A"));
  EXPECT_EQ(packBox->packImageView()->frame(), plat::Rect(25, 50, 100, 90));
  // Item 2 is Pack C, whose catalogue index is 2; the store box at item 0 has no pack and gives
  // -1.
  EXPECT_EQ(c->getPackIndexByIndex(2), 2);
  EXPECT_EQ(c->getPackIndexByIndex(0), -1);
}

TEST_F(CameraCarouselTest, StartsOnTheCamerasLastPack) {
  struct Case {
    const char* what;
    std::optional<std::string> saved;
    bool folderGone;
    // The item to reach in the list store 0, A 1, C 2, Everyday 3, Party 4; a saved pack whose
    // folder was removed falls back to the store box.
    int start;
  } cases[] = {
      {"nothing saved", std::nullopt, false, 0},
      {"downloaded pack", std::string("C"), false, 2},
      {"downloaded pack whose folder is gone", std::string("C"), true, 0},
      {"built-in pack", std::string("org.vexlo.pack.party"), false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    own("C");
    own("A");
    if (c.folderGone) std::filesystem::remove_all(*pose::VXStoreLayout::packFolderPath("C.xml"));
    if (c.saved) plat::UserDefaults::standard().setObject(plat::Value(*c.saved), "cameraProductId");
    else plat::UserDefaults::standard().removeObjectForKey("cameraProductId");
    browser->calls.clear();
    auto carousel = make();
    // Still on item 0 after 0.4 s and on the saved item by 1.4 s, so the move happens within that
    // window.
    loop().advance(0.4);
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    loop().advance(1.0);
    EXPECT_EQ(carousel->currentItemIndex(), c.start);
    ASSERT_FALSE(browser->calls.empty());
    // Staying on the store box ends with a description being shown rather than pack cards.
    if (c.start == 0) {
      EXPECT_EQ(browser->calls.back(), "description");
    }
    // Removed so that the next case's carousel is the only one under the browser.
    carousel->removeFromSuperview();
  }
}

TEST_F(CameraCarouselTest, AnOwnedPackWhoseFolderIsIncompleteIsReportedForDownload) {
  own("B", 2);
  own("A");
  plat::UserDefaults::standard().setObject(plat::Value("A"), "cameraProductId");
  auto c = make();
  loop().advance(1.5);
  // The list is store, A, B, Everyday, Party; with A saved the start is item 1, and A's complete
  // folder gives no download index and opens its box.
  ASSERT_EQ(c->currentItemIndex(), 1);
  EXPECT_EQ(c->getDownloadPackIndex(), -1);
  auto* a = dynamic_cast<store::VXSmallBoxView*>(c->itemViewAtIndex(1).get());
  ASSERT_TRUE(a && a->openBoxViewIfMade());
  EXPECT_FALSE(a->openBoxViewIfMade()->isHidden()) << "a pack on disk opens";

  browser->calls.clear();
  // Item 2 is B, whose short folder makes the carousel report B's catalogue index 1 and ask the
  // host for cards 1 instead of opening the box.
  c->scrollToItemAtIndex(2, true);
  loop().advance(1.0);
  EXPECT_EQ(c->getDownloadPackIndex(), 1) << "the catalogue index of B";
  EXPECT_EQ(browser->calls, (std::vector<std::string>{"no description", "title Pack B", "cards 1"}));
  auto* b = dynamic_cast<store::VXSmallBoxView*>(c->itemViewAtIndex(2).get());
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->openBoxViewIfMade()) << "a pack that is not there is not opened";
  EXPECT_TRUE(a->openBoxViewIfMade()->isHidden()) << "the previous box closed";

  c->scrollToItemAtIndex(3, true);
  loop().advance(1.0);
  EXPECT_EQ(c->getDownloadPackIndex(), -1) << "built-in packs are always there";
  EXPECT_EQ(browser->calls.back(), "local everyday.xml org.vexlo.pack.everyday");
}

TEST_F(CameraCarouselTest, PacksDownloadedWhileShownJoinAtTheFront) {
  own("A");
  auto c = make();
  loop().advance(1.0);
  c->scrollToItemAtIndex(3, true);
  loop().advance(1.0);

  // A pack already listed keeps its place and nothing scrolls.
  c->downloadFinishedPack(plat::Value(store::VXDownloadRecords::recordFor(*catalogue->getStoreObjectByProductId("A"))));
  loop().advance(3.0);
  EXPECT_EQ(titles(*c), (std::vector<std::string>{"store", "Pack A", "Everyday", "Party"}));
  EXPECT_EQ(c->currentItemIndex(), 3);

  // B is inserted right after the store box at once, while the current index stays the number 3
  // (now Everyday, no longer Party); the scroll to B at item 1 lands between 1.9 s and 2.9 s
  // later.
  c->downloadFinishedPack(plat::Value(store::VXDownloadRecords::recordFor(*catalogue->getStoreObjectByProductId("B"))));
  EXPECT_EQ(titles(*c), (std::vector<std::string>{"store", "Pack B", "Pack A", "Everyday", "Party"}));
  loop().advance(1.9);
  EXPECT_EQ(c->currentItemIndex(), 3);
  loop().advance(1.0);
  EXPECT_EQ(c->currentItemIndex(), 1) << "two seconds on, the new pack is centred";

  // An empty value adds nothing: the count stays at five.
  c->downloadFinishedPack(plat::Value());
  EXPECT_EQ(c->getShowCount(), 5);
}

}  // namespace cameracarouseltest
