// The pose picker on a stage: layout on both screen heights, the counter and
// title, the camera's last card, downloads (merge, zero cards, missing
// documents, the unavailable catalogue) and choosing cards.

#include <gtest/gtest.h>

#include "PickerStage.h"
#include "kit/OutlineLabel.h"
#include "kit/VXBorderButton.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Animation.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "pose/packs/VXMyPackObject.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/VXCameraCarousel.h"
#include "picker/VXCardCarousel.h"
#include "picker/VXPoseView.h"
#include "store/VXDownloadPackView.h"
#include "store/VXProgressAlterView.h"
#include "store/VXImageView.h"
#include "store/VXSmallBoxView.h"
#include "support/TestEnvironment.h"

namespace {

using pickertest::PickerStage;

// The destructor sets the main screen back to 320 × 568 at scale 2, because the screen is shared
// and the frames test changes its height.
class PickerScreenTest : public vxtest::VexloTest {
 protected:
  ~PickerScreenTest() override { plat::Screen::main().setSize({320, 568}, 2); }
  // Writes the pack's document into the catalogue folder, then `entries` one-byte files into the
  // pack's own folder. The default of three is what the test for an opened box uses, and two is
  // what a half-done unpack uses. The pack folder path is dereferenced without a check, so the
  // name must be one the layout accepts.
  void writeDownloadedPack(const std::string& pack, const std::string& cards, int entries = 3) {
    (void)plat::makeDirectories(pose::VXStoreLayout::catalogueFolder());
    (void)plat::writeFileAtomically(pose::VXStoreLayout::catalogueFolder() + "/" + pack, "<Pack>" + cards + "</Pack>");
    std::string folder = *pose::VXStoreLayout::packFolderPath(pack);
    (void)plat::makeDirectories(folder);
    for (int i = 0; i < entries; ++i) (void)plat::writeFileAtomically(folder + "/f" + std::to_string(i), "x");
  }
  // Builds one carditem element with a fixed picture, the given pgp path and psId; several are
  // joined inside <Pack> to make a document.
  static std::string card(const std::string& id, const std::string& pgp) {
    return "<carditem><img src=\"bundle://packs/party/pose01.png\" width=\"180\" height=\"226\"/><pgpPath src=\"" +
           pgp + "\"/><psId>" + id + "</psId></carditem>";
  }
};

// The counter is one-based: index 0 of 3 reads "1 / 3" and index 2 reads "3 / 3"; a negative index
// or a count of zero gives no text at all.
TEST(CardCounterTest, Text) {
  EXPECT_EQ(VXCardCarousel::counterText(0, 3), std::optional<std::string>("1 / 3"));
  EXPECT_EQ(VXCardCarousel::counterText(2, 3), std::optional<std::string>("3 / 3"));
  EXPECT_EQ(VXCardCarousel::counterText(0, 1), std::optional<std::string>("1 / 1"));
  EXPECT_EQ(VXCardCarousel::counterText(-1, 3), std::nullopt);
  EXPECT_EQ(VXCardCarousel::counterText(0, 0), std::nullopt);
}

// On the 480-point screen the back button sits at y 480 − 66 = 414, the cards start at y 40 below
// a 40-point counter, the title is at y 480 − 86 = 394, and the pack carousel sits 154 points
// above the title.
TEST_F(PickerScreenTest, FramesOnTallAndShortScreens) {
  for (bool tall : {true, false}) {
    SCOPED_TRACE(tall);
    plat::Screen::main().setSize({320, tall ? 568.0 : 480.0}, 2);
    PickerStage stage;
    auto picker = stage.pushPicker();
    auto& pose = *picker->poseView();
    double h = tall ? 568 : 480;
    EXPECT_EQ(pose.frame(), plat::Rect(0, 0, 320, h));
    EXPECT_EQ(pose.backButton()->frame(), plat::Rect(6, h - 66, 60, 60));
    EXPECT_EQ(pose.indexLabel().frame(), plat::Rect(0, 0, 320, tall ? 75 : 40));
    EXPECT_EQ(pose.cardCarousel().frame(), plat::Rect(0, tall ? 75 : 40, 320, 238));
    EXPECT_EQ(pose.titleLabel().frame(), tall ? plat::Rect(0, h - 106, 320, 40) : plat::Rect(0, h - 86, 320, 30));
    EXPECT_EQ(pose.smallCarousel().frame().origin.y, pose.titleLabel().frame().origin.y - 154);
    EXPECT_DOUBLE_EQ(pose.indexLabel().font().pointSize(), tall ? 26 : 22);
  }
}

// At 0.85 s the flight out of the box is under way and only the first two of the six cards carry a
// Box Alpha animation.
TEST_F(PickerScreenTest, OpensOnTheCamerasLastPackWithTitleAndCounter) {
  PickerStage stage;
  auto picker = stage.pushPicker();
  auto& pose = *picker->poseView();
  loop().advance(0.85);
  // The cards are flying out of the box: the first two only.
  auto& cards = pose.cardCarousel();
  ASSERT_EQ(cards.getCardsArray().size(), 6u);
  EXPECT_TRUE(cards.itemViewAtIndex(0)->layer().animationForKey("Box Alpha"));
  EXPECT_TRUE(cards.itemViewAtIndex(1)->layer().animationForKey("Box Alpha"));
  EXPECT_FALSE(cards.itemViewAtIndex(2)->layer().animationForKey("Box Alpha"));
  loop().advance(1.0);
  EXPECT_EQ(pose.titleLabel().text(), "Everyday");
  EXPECT_EQ(pose.cardCarousel().getCardsArray().size(), 6u);
  EXPECT_EQ(pose.indexLabel().text(), "1 / 6");
  EXPECT_DOUBLE_EQ(pose.indexLabel().alpha(), 1);
  // Passes when the download button was never made or is hidden.
  EXPECT_FALSE(pose.downloadBtIfMade() && !pose.downloadBtIfMade()->isHidden()) << "built-in packs need no download";
}

// The stored pose03 path is the third card, index 2: at 1.2 s the carousel is still on card 0, and
// by 2.4 s it has scrolled there and the counter reads "3 / 6".
TEST_F(PickerScreenTest, ScrollsToTheCamerasLastCardAfterOneAndAHalfSeconds) {
  plat::UserDefaults::standard().setObject(plat::Value("bundle://packs/everyday/pose03.pgp"), "cameraPosePath");
  PickerStage stage;
  auto picker = stage.pushPicker();
  auto& cards = picker->poseView()->cardCarousel();
  loop().advance(1.2);
  EXPECT_EQ(cards.currentItemIndex(), 0);
  loop().advance(1.2);
  EXPECT_EQ(cards.currentItemIndex(), 2);
  EXPECT_EQ(picker->poseView()->indexLabel().text(), "3 / 6");
}

// Of the three paths only the bundled one reaches the camera; the missing path and the one with
// ../ add no call.
TEST_F(PickerScreenTest, ChoosingACardSelectsItOnTheCamera) {
  PickerStage stage;
  auto picker = stage.pushPicker();
  loop().advance(1.0);
  picker->addPosePgps(std::string("bundle://packs/everyday/pose02.pgp"));
  picker->addPosePgps(std::string("gone/pose.pgp"));        // not in the store folder
  picker->addPosePgps(std::string("../outside/pose.pgp"));  // refused
  EXPECT_EQ(stage.camera->calls, (std::vector<std::string>{"selectPackCard bundle://packs/everyday/pose02.pgp"}));
}

// After the merge no pack read is pending, the new pack's cards are first in the shared card list
// and carry its product id, the defaults now name the pack and its first card, and the camera
// hears the card count, 2.
TEST_F(PickerScreenTest, DownloadedPackIsMergedAndTheCameraTold) {
  PickerStage stage;
  auto picker = stage.pushPicker();
  loop().advance(1.0);
  writeDownloadedPack("fresh.xml", card("f1", "fresh/1.pgp") + card("f2", "fresh/2.pgp"));
  picker->downloadPackFinished(plat::Value(plat::Dictionary{{"pack", "fresh.xml"}, {"productId", "F"}}));
  EXPECT_FALSE(picker->packObject());
  const auto& all = *pose::VXMyPackObject::sharedInstance().localCardsArray();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0]->psId(), std::optional<std::string>("f1"));
  EXPECT_EQ(all[1]->productId(), std::optional<std::string>("F"));
  EXPECT_EQ(plat::UserDefaults::standard().stringForKey("cameraProductId"), std::optional<std::string>("F"));
  EXPECT_EQ(plat::UserDefaults::standard().stringForKey("cameraPosePath"), std::optional<std::string>("fresh/1.pgp"));
  EXPECT_EQ(stage.camera->calls, (std::vector<std::string>{"downloadPackFinished 2"}));
}

// Each bad record (no cards, no document, a name leaving the folder) leaves no pending read, makes
// no camera call and leaves the shared card list at its earlier size.
TEST_F(PickerScreenTest, ZeroCardsOrAMissingDocumentEndThePendingReadOnce) {
  PickerStage stage;
  auto picker = stage.pushPicker();
  loop().advance(1.0);
  auto& cards = picker->poseView()->cardCarousel();
  ASSERT_EQ(cards.getCardsArray().size(), 6u);
  size_t before = pose::VXMyPackObject::sharedInstance().localCardsArray()->size();

  writeDownloadedPack("empty.xml", "");
  picker->downloadPackFinished(plat::Value(plat::Dictionary{{"pack", "empty.xml"}, {"productId", "E"}}));
  EXPECT_FALSE(picker->packObject());

  // The document is missing: reported once, and the pending read is cleared.
  picker->downloadPackFinished(plat::Value(plat::Dictionary{{"pack", "gone.xml"}, {"productId", "G"}}));
  EXPECT_FALSE(picker->packObject());
  // A name leaving the store folder reads nothing, though a document lies there.
  (void)plat::writeFileAtomically(pose::VXStoreLayout::catalogueFolder() + "/../../escape.xml",
                                  "<Pack>" + card("x1", "escape/1.pgp") + "</Pack>");
  picker->downloadPackFinished(plat::Value(plat::Dictionary{{"pack", "../../escape.xml"}, {"productId", "G"}}));
  EXPECT_FALSE(picker->packObject());
  EXPECT_TRUE(stage.camera->calls.empty());
  EXPECT_EQ(pose::VXMyPackObject::sharedInstance().localCardsArray()->size(), before);

  // So the card carousel's next report reaches the card carousel.
  picker->loadCardFinished(std::string("broken pack"));
  EXPECT_TRUE(cards.getCardsArray().empty());
  EXPECT_FALSE(cards.cardsFlyToBox()) << "no card flies, so no flight will end";
  ASSERT_TRUE(cards.errorLabelIfShown());
  EXPECT_EQ(cards.errorLabelIfShown()->text(), "broken pack");
  loop().advance(0.5);
  EXPECT_FALSE(picker->poseView()->indexLabel().hasText()) << "the counter is cleared";

  // A record without a pack is ignored by the top picker.
  picker->downloadPackFinished(plat::Value());
  EXPECT_FALSE(picker->packObject());
}

// An owned pack whose folder holds fewer files than a full unpack gets the download button and a
// closed box; the next test writes the default three and sees the box open.
TEST_F(PickerScreenTest, AnOwnedPackMissingOnDiskIsOfferedAgainNotOpened) {
  plat::UserDefaults::standard().setObject(plat::Value("C"), "cameraProductId");
  PickerStage stage;
  const long index = stage.addCatalogueEntry("C", "catalogue.xml", "Catalogue pack");
  stage.recordDownload("C");
  // Two entries: the unpack stopped half-way.
  writeDownloadedPack("catalogue.xml", card("c1", "catalogue/1.pgp"), 2);
  auto picker = stage.pushPicker();
  loop().advance(1.0);
  auto& pose = *picker->poseView();
  EXPECT_EQ(pose.titleLabel().text(), "Catalogue pack");
  EXPECT_EQ(pose.downloadPackIndex(), index);
  ASSERT_TRUE(pose.downloadBtIfMade());
  EXPECT_FALSE(pose.downloadBtIfMade()->isHidden());
  EXPECT_EQ(pose.downloadBtIfMade()->frame(), plat::Rect(103, 502, 180, 60));
  auto* box = dynamic_cast<store::VXSmallBoxView*>(pose.smallCarousel().currentItemView().get());
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->openBoxViewIfMade()) << "a pack that is not there is not opened";

  // The entry has no download address: the dialog says so and closes.
  pose.downloadPosePack();
  auto dialog = pose.packDownloadView();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->downloadView()->waitingLabel()->text(), "Downloading, please wait...");
  loop().advance(0.7);
  EXPECT_EQ(dialog->downloadView()->messageLabel()->text(), "File does not exist!");
  EXPECT_EQ(dialog->superview(), &pose);
  loop().advance(3.0);
  EXPECT_TRUE(dialog->isDismissed());
  EXPECT_TRUE(dialog->subviews().empty());
  EXPECT_FALSE(dialog->isUserInteractionEnabled()) << "the closed dialog lets touches through";
  EXPECT_TRUE(stage.camera->calls.empty());

  // Choosing a card of the missing pack opens a dialog again.
  picker->addPosePgps(std::string("catalogue/1.pgp"));
  ASSERT_TRUE(pose.packDownloadView());
  EXPECT_NE(pose.packDownloadView(), dialog);
  EXPECT_FALSE(pose.packDownloadView()->isDismissed());
}

// With the pack complete on disk there is nothing to download (index −1), the box shows open with
// the pack picture hidden, and its one card is loaded.
TEST_F(PickerScreenTest, AnOwnedPackOnDiskOpensItsBox) {
  plat::UserDefaults::standard().setObject(plat::Value("C"), "cameraProductId");
  PickerStage stage;
  stage.addCatalogueEntry("C", "catalogue.xml", "Catalogue pack");
  stage.recordDownload("C");
  writeDownloadedPack("catalogue.xml", card("c1", "catalogue/1.pgp"));
  auto picker = stage.pushPicker();
  loop().advance(1.0);
  auto& pose = *picker->poseView();
  EXPECT_EQ(pose.titleLabel().text(), "Catalogue pack");
  EXPECT_EQ(pose.downloadPackIndex(), -1);
  EXPECT_FALSE(pose.downloadBtIfMade() && !pose.downloadBtIfMade()->isHidden());
  auto* box = dynamic_cast<store::VXSmallBoxView*>(pose.smallCarousel().currentItemView().get());
  ASSERT_TRUE(box && box->openBoxViewIfMade());
  EXPECT_FALSE(box->openBoxViewIfMade()->isHidden());
  EXPECT_TRUE(box->packImageView()->isHidden());
  EXPECT_EQ(pose.cardCarousel().getCardsArray().size(), 1u);
}

// The store entry at index 0 hides the cards and the counter and shows a description at (10, 75,
// 300, 233); moving to Party at index 2 drops the description and brings back the cards and "1 /
// 5".
TEST_F(PickerScreenTest, StoreEntryShowsADescriptionInPlaceOfTheCards) {
  PickerStage stage;
  auto picker = stage.pushPicker();
  loop().advance(1.0);
  auto& pose = *picker->poseView();
  pose.smallCarousel().scrollToItemAtIndex(0, true);
  loop().advance(1.0);
  EXPECT_EQ(pose.titleLabel().text(), "Store");
  ASSERT_TRUE(pose.description());
  EXPECT_DOUBLE_EQ(pose.description()->alpha(), 1);
  EXPECT_TRUE(pose.cardCarousel().isHidden());
  EXPECT_EQ(pose.description()->frame(), plat::Rect(10, 75, 300, 233));
  EXPECT_FALSE(pose.indexLabel().hasText());

  pose.smallCarousel().scrollToItemAtIndex(2, true);
  loop().advance(1.0);
  EXPECT_EQ(pose.titleLabel().text(), "Party");
  EXPECT_FALSE(pose.description());
  EXPECT_FALSE(pose.cardCarousel().isHidden());
  EXPECT_EQ(pose.indexLabel().text(), "1 / 5");
  // Hiding a description that is not there changes nothing.
  pose.showCardDescription(std::nullopt);
  EXPECT_FALSE(pose.cardCarousel().isHidden());
}

// Asking for the pose view before the controller's view is built still gives exactly one subview,
// and it fills the view's bounds.
TEST_F(PickerScreenTest, OnePoseViewFillsTheScreenWhicheverIsAskedFirst) {
  PickerStage stage;
  auto picker = std::make_shared<VXSelectPoseViewController>();
  auto pose = picker->poseView();
  ASSERT_TRUE(pose);
  EXPECT_EQ(picker->view()->subviews().size(), 1u);
  EXPECT_EQ(picker->view()->subviews()[0], pose);
  EXPECT_EQ(pose->frame(), picker->view()->bounds());
}

// After back and 2 s the camera has exactly one call, resumeCamera.
TEST_F(PickerScreenTest, BackResumesTheCamera) {
  PickerStage stage;
  auto picker = stage.pushPicker();
  loop().advance(1.0);
  picker->backAction();
  loop().advance(2.0);
  EXPECT_EQ(stage.camera->calls, (std::vector<std::string>{"resumeCamera"}));
}

}  // namespace

// With a move offset of 100 each flying card drops by 100 and moves one item width toward the
// current card. The current card starts at once and the others follow at 0.15 and then 0.30 of the
// flight, so at index 0 only cards 0 and 1 fly.
TEST_F(PickerScreenTest, CardsFlyIntoTheBoxFromEitherSide) {
  PickerStage stage;
  auto picker = stage.pushPicker();
  loop().advance(1.0);
  auto& cards = picker->poseView()->cardCarousel();
  ASSERT_EQ(cards.getCardsArray().size(), 6u);
  cards.setMoveOffset(100);
  const double w = cards.itemWidth();
  ASSERT_GT(w, 0);
  struct Flight {
    int index;
    double startTime, dx;
  };
  struct Case {
    int current;
    std::vector<Flight> flights;
  } cases[] = {{2, {{1, 0.15, w}, {2, 0.0, 0}, {3, 0.30, -w}}}, {0, {{0, 0.0, 0}, {1, 0.15, -w}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    cards.scrollToItemAtIndex(c.current, false);
    loop().advance(0.1);
    // Clears the animations left from opening, since the flight out also uses the Box Position key
    // and would otherwise be counted as a flight into the box.
    for (int i = 0; i < 6; ++i)
      if (auto v = cards.itemViewAtIndex(i)) v->layer().removeAllAnimations();
    EXPECT_TRUE(cards.cardsFlyToBox());
    for (const auto& f : c.flights) {
      SCOPED_TRACE(f.index);
      auto view = cards.itemViewAtIndex(f.index);
      ASSERT_TRUE(view);
      auto position = std::dynamic_pointer_cast<plat::KeyframeAnimation>(view->layer().animationForKey("Box Position"));
      ASSERT_TRUE(position);
      EXPECT_EQ(position->keyTimes(), (std::vector<double>{f.startTime, 1.0}));
      ASSERT_EQ(position->values().size(), 2u);
      auto from = std::get<plat::Point>(position->values()[0]);
      auto to = std::get<plat::Point>(position->values()[1]);
      EXPECT_DOUBLE_EQ(to.x - from.x, f.dx);
      EXPECT_DOUBLE_EQ(to.y - from.y, 100);
    }
    int flown = 0;
    for (int i = 0; i < 6; ++i)
      if (auto v = cards.itemViewAtIndex(i); v && v->layer().animationForKey("Box Position")) ++flown;
    // Only the cards listed for the case fly; every other loaded card has no Box Position
    // animation.
    EXPECT_EQ(flown, static_cast<int>(c.flights.size()));
  }
}
