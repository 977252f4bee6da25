/*
 * Tests the camera screen's widgets and the controller's choice of pose card, driving timed work
 * through the fixture's loop(), whose advance calls run pending animations and album replies.
 * RecordingOwner is the delegate for both the filter strip and the image buttons, and it keeps
 * every callback so a test can compare what reached the owner. CameraPoseTest replaces the shared
 * pack's card list in each test, so it saves that list in SetUp and puts it back in TearDown.
 * chosenFor writes the stored pose path to user defaults first and only then builds a fresh
 * controller, so the index it returns reflects that path.
 */
#include <gtest/gtest.h>

#include "camera/VXFliterScrollView.h"
#include "camera/VXFliterScrollViewDelegate.h"
#include "camera/VXFrameView.h"
#include "camera/VXiOS7BlurView.h"
#include "camera/VXiOS7PoseView.h"
#include "camera/library/VXGridTableView.h"
#include "camera/library/VXImageButton.h"
#include "camera/library/VXImageButtonDelegate.h"
#include "camera/library/VXSelectPhotosViewController.h"
#include "camera/VXStarView.h"
#include "camera/library/VXTableGridViewCell.h"
#include "camera/VXiOS7CameraController.h"
#include "camera/VXiOS7DownNumber.h"
#include "kit/VXPopupButton.h"
#include "platform/core/HeldPath.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/VXCardObject.h"
#include "pose/packs/VXMyPackObject.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "support/TestEnvironment.h"

namespace camera_views_test {

// The shared test fixture is used unchanged, giving the tests loop() and env.
class CameraViewsTest : public vxtest::VexloTest {};

// The screen a widget of the camera folder reports to.
class RecordingOwner final : public camera::VXFliterScrollViewDelegate, public camera::VXImageButtonDelegate {
 public:
  // Indices are kept in call order, so a test can compare the whole sequence of choices, for
  // example {5, 0}.
  void filterScrollViewChoseFilter(int index) override { filters.push_back(index); }
  // The shared pointer itself is kept, so a test can still read the image's size after the
  // callback returns.
  void imageButtonChoseImage(const std::shared_ptr<plat::Image>& image) override { images.push_back(image); }
  std::vector<int> filters;
  std::vector<std::shared_ptr<plat::Image>> images;
};

TEST_F(CameraViewsTest, FilterChooserMarksTheChosenIconAndScrollsToIt) {
  // A 320-wide strip that starts on filter 0.
  camera::VXFliterScrollView plain(plat::Rect(0, 0, 320, 65), 0);
  auto owner = std::make_shared<RecordingOwner>();
  plain.setDelegate(owner);
  EXPECT_FALSE(plain.selectedImageView()) << "the plain filter swaps its own icon";
  // Icon 15 ends 10 points before the far edge of the content; the constructor test for the last
  // icon relies on this.
  EXPECT_EQ(plain.contentSize(), (plat::Size{1210, 65}));
  // Choosing a non-plain icon adds the selection overlay at that button's origin; choosing the
  // plain icon removes the overlay again.
  plain.selectFilter(plain.button(5));
  EXPECT_EQ(plain.curFilterIndex(), 5);
  ASSERT_TRUE(plain.selectedImageView());
  EXPECT_EQ(plain.selectedImageView()->frame().origin, plain.button(5).frame().origin);
  plain.selectNormalFilter(plain.button(0));
  EXPECT_EQ(plain.curFilterIndex(), 0);
  EXPECT_FALSE(plain.selectedImageView());
  EXPECT_EQ(owner->filters, (std::vector<int>{5, 0})) << "each choice goes to the owner";
  // Releasing the test's only reference to the owner checks that a later choice still updates the
  // strip's own index.
  owner.reset();
  plain.selectFilter(plain.button(7));
  EXPECT_EQ(plain.curFilterIndex(), 7) << "a strip whose owner has gone still marks the choice";

  camera::VXFliterScrollView last(plat::Rect(0, 0, 320, 65), 15);
  // Starting on the last icon scrolls so that its right edge meets the visible edge: 1210 − 10 −
  // 320 = 880.
  EXPECT_DOUBLE_EQ(last.contentOffset().x, 1210 - 10 - 320) << "icon 15's right edge meets the visible edge";

  camera::VXFliterScrollView middle(plat::Rect(0, 0, 320, 65), 3);
  // With an offset of 6 × 75 + 5 = 455, only icons 6 through 10 get the position animation.
  // Durations rise by 0.06 per icon from 0.35, so icon 8 gets 0.47.
  middle.setContentOffset({6 * 75 + 5, 0});
  middle.showAnimation();
  EXPECT_FALSE(middle.button(5).layer().animationForKey("View Position"));
  for (int i = 6; i <= 10; ++i) {
    auto a = std::dynamic_pointer_cast<plat::KeyframeAnimation>(middle.button(i).layer().animationForKey("View Position"));
    ASSERT_TRUE(a) << i;
    EXPECT_NEAR(a->duration(), 0.06 * (i - 6) + 0.35, 1e-9) << i;
  }
  EXPECT_FALSE(middle.button(11).layer().animationForKey("View Position"));
}

TEST_F(CameraViewsTest, StarsShowUpToThreeAndHideOnlyOnce) {
  camera::VXStarView stars(plat::Rect(0, 0, 320, 140));
  // A count of 2 animates stars 0 and 1 and leaves star 2 hidden.
  stars.showStarAnimation(2);
  EXPECT_TRUE(stars.starImageView(0)->layer().animationForKey("Star Position"));
  EXPECT_TRUE(stars.starImageView(1)->layer().animationForKey("Star Position"));
  EXPECT_TRUE(stars.starImageView(2)->isHidden());
  // The show animation gets time to finish before hiding starts.
  loop().advance(1.0);
  stars.hideStarAnimation();
  loop().advance(0.5);
  // The centre is recorded after the first hide, so a second hide can be shown to move nothing.
  const plat::Point hiddenAt = stars.starImageView(0)->center();
  EXPECT_TRUE(stars.starImageView(0)->isHidden());
  stars.hideStarAnimation();
  loop().advance(0.5);
  EXPECT_EQ(stars.starImageView(0)->center(), hiddenAt) << "hiding hidden stars does nothing";

  camera::VXStarView all(plat::Rect(0, 0, 320, 140));
  // A count of 5 is capped at the three stars there are, and the third star's bottom sits on the
  // view's 140-point height.
  all.showStarAnimation(5);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(all.starImageView(k)->isHidden());
  EXPECT_DOUBLE_EQ(all.starImageView(2)->frame().maxY(), 140) << "bottom-aligned";
}

TEST_F(CameraViewsTest, CountdownDigitDrawsAGlowingNumberOrATransparentImage) {
  camera::VXiOS7DownNumber digit(plat::Rect(0, 0, 60, 60));
  // Without a number the view still holds an image, and the tested corner of it is fully
  // transparent.
  digit.setNumber(std::nullopt);
  ASSERT_TRUE(digit.image());
  EXPECT_EQ(digit.image()->pixelAt(60, 60).a, 0);
  digit.setNumber(std::string("8"));
  ASSERT_TRUE(digit.image());
  // Bright, opaque pixels count as the white numeral and dim pixels with some opacity count as its
  // dark glow. Each kind needs more than 50 pixels.
  int white = 0, glow = 0;
  for (int y = 0; y < digit.image()->height(); ++y)
    for (int x = 0; x < digit.image()->width(); ++x) {
      const auto p = digit.image()->pixelAt(x, y);
      if (p.a > 200 && p.r > 200) ++white;
      else if (p.a > 0 && p.r < 60) ++glow;
    }
  EXPECT_GT(white, 50);
  EXPECT_GT(glow, 50) << "the blurred dark copy shows around the numeral";
}

TEST_F(CameraViewsTest, LibraryGridListsTheNewestPhotoFirstThreeToARow) {
  auto album = std::make_shared<plat::PhotoAlbum>(plat::HeldPath(env.root() + "/album"));
  std::vector<std::string> saved;
  // Four photos of different widths, saved oldest first.
  for (int i = 0; i < 4; ++i) saved.push_back(*album->saveImage(*plat::Image::create(40 + i, 30)));
  auto grid = camera::VXGridTableView::create(plat::Rect(0, 0, 320, 568), album);
  // The album answers asynchronously, so the grid has no rows until the loop runs.
  EXPECT_EQ(grid->numberOfRows(*grid), 0u) << "nothing until the album answers";
  loop().advance(0);
  // Four photos at three to a row make two rows. Newest first, row 1 holds only the oldest photo,
  // and its other two places are hidden.
  ASSERT_EQ(grid->numberOfRows(*grid), 2u);
  EXPECT_EQ(grid->photoListArrays().front(), saved.back());
  auto row1 = std::static_pointer_cast<camera::VXTableGridViewCell>(grid->cellForRow(*grid, 1));
  EXPECT_EQ(row1->buttons()[0]->imageUrl(), std::optional<std::string>(saved.front()));
  EXPECT_FALSE(row1->buttons()[0]->isHidden());
  EXPECT_TRUE(row1->buttons()[1]->isHidden());
  EXPECT_TRUE(row1->buttons()[2]->isHidden());
  // The thumbnail load counter shows whether setting the same address starts a new load.
  const int loads = row1->buttons()[0]->thumbnailLoads();
  row1->buttons()[0]->setImageUrl(saved.front());
  EXPECT_EQ(row1->buttons()[0]->thumbnailLoads(), loads) << "an unchanged address keeps its thumbnail";
}

TEST_F(CameraViewsTest, ATappedThumbnailHandsItsFullPhotoToTheGridsOwner) {
  auto album = std::make_shared<plat::PhotoAlbum>(plat::HeldPath(env.root() + "/album"));
  ASSERT_TRUE(album->saveImage(*plat::Image::create(40, 30)));
  auto grid = camera::VXGridTableView::create(plat::Rect(0, 0, 320, 568), album);
  auto owner = std::make_shared<RecordingOwner>();
  grid->setImageButtonDelegate(owner);
  loop().advance(0);
  auto row = std::static_pointer_cast<camera::VXTableGridViewCell>(grid->cellForRow(*grid, 0));
  // A tap on a filled place loads the full 40 x 30 photo and passes it to the delegate set on the
  // grid.
  row->buttons()[0]->imageItemClick();
  ASSERT_EQ(owner->images.size(), 1u);
  ASSERT_TRUE(owner->images[0]);
  EXPECT_EQ(owner->images[0]->width(), 40);
  EXPECT_EQ(owner->images[0]->height(), 30);
  row->buttons()[1]->imageItemClick();
  EXPECT_EQ(owner->images.size(), 1u) << "an empty place of the row hands nothing";
}

TEST_F(CameraViewsTest, SpareViewsBadgesBlurAndFrame) {
  auto image = plat::Image::create(20, 20);
  image->setPixel(10, 10, {255, 255, 255, 255});
  // Blur level 0 returns the very same image object.
  camera::VXiOS7BlurView sharp(plat::Rect(0, 0, 20, 20), image, 0);
  EXPECT_EQ(sharp.image(), image) << "level 0 shows the image itself";
  // At 0.05 a new image is made, and the lone white pixel spreads into its neighbour.
  camera::VXiOS7BlurView blurred(plat::Rect(0, 0, 20, 20), image, 0.05f);
  ASSERT_TRUE(blurred.image());
  EXPECT_NE(blurred.image(), image);
  EXPECT_LT(blurred.image()->pixelAt(10, 10).a, 255) << "the point spreads";
  EXPECT_GT(blurred.image()->pixelAt(11, 10).a, 0);

  camera::VXiOS7PoseView tile(plat::Rect(0, 0, 60, 80), 3, 1);
  // The new badge shows only after setNewPose(false); locking then swaps it for the lock badge.
  tile.setNewPose(true);
  EXPECT_FALSE(tile.newImage()) << "only NO acts";
  tile.setNewPose(false);
  ASSERT_TRUE(tile.newImage());
  tile.setLocked(true);
  EXPECT_FALSE(tile.newImage()) << "locking removes the new badge";
  ASSERT_TRUE(tile.lockImage());
  tile.setChecked(true);
  // In a 100 x 120 frame the check badge sits bottom-left at y = 120 − 15, and the lock badge at
  // 100 − 17, 120 − 17.
  tile.setFrame(plat::Rect(0, 0, 100, 120));
  EXPECT_EQ(tile.checkImage()->frame(), plat::Rect(0, 105, 15, 15));
  EXPECT_EQ(tile.lockImage()->frame(), plat::Rect(83, 103, 15, 15));

  camera::VXFrameView frame(plat::Image::create(100, 130));
  // The photo is fitted to 80 x 100 inside the 100 x 130 frame image and is inserted as the first
  // subview.
  frame.addImage(image);
  ASSERT_TRUE(frame.photoImageView());
  EXPECT_EQ(frame.photoImageView()->bounds().size, (plat::Size{80, 100}));
  EXPECT_EQ(frame.subviews().front(), frame.photoImageView()) << "behind the frame";
}

class CameraPoseTest : public vxtest::VexloTest {
 protected:
  // The shared card list is saved so that each test's replacement can be undone.
  void SetUp() override { previous_ = pose::VXMyPackObject::sharedInstance().localCardsArray(); }
  void TearDown() override { pose::VXMyPackObject::sharedInstance().setLocalCardsArray(previous_); }
  // Each card's product id is "pack:" plus its path, so a test can tell which card the controller
  // wrote back. front is set only when given.
  static std::shared_ptr<pose::VXCardObject> card(const std::string& path, const char* front = nullptr) {
    auto c = std::make_shared<pose::VXCardObject>();
    c->setPgpPath(path);
    c->setProductId("pack:" + path);
    if (front) c->setFront(std::string(front));
    return c;
  }
  void cards(pose::VXCardList list) { pose::VXMyPackObject::sharedInstance().setLocalCardsArray(std::move(list)); }
  int chosenFor(const std::string& stored) {
    plat::UserDefaults::standard().setObject(plat::Value(stored), "cameraPosePath");
    // A fresh controller is built so it reads the value just stored.
    return camera::VXiOS7CameraController().cameraPoseIndex();
  }

 private:
  std::optional<pose::VXCardList> previous_;
};

TEST_F(CameraPoseTest, RestoresTheStoredPoseAndFallsBackToTheFirstBuiltInCard) {
  // here.pgp lies inside the store folder; outside.pgp lies one level up, directly in caches.
  const std::string store = plat::Paths::shared().caches() + "/store";
  ASSERT_TRUE(plat::makeDirectories(store));
  ASSERT_TRUE(plat::writeFileAtomically(store + "/here.pgp", "x").ok());
  ASSERT_TRUE(plat::writeFileAtomically(plat::Paths::shared().caches() + "/outside.pgp", "x").ok());
  cards({card("gone.pgp"), card("bundle://one.pgp"), card("here.pgp"), card("../outside.pgp"),
         card("bundle://two.pgp")});
  EXPECT_EQ(chosenFor("bundle://two.pgp"), 4);
  EXPECT_EQ(chosenFor("here.pgp"), 2);
  // The fallback also writes the chosen card's path and product id back to user defaults.
  EXPECT_EQ(chosenFor("gone.pgp"), 1) << "a deleted download falls back to the first built-in card";
  EXPECT_EQ(plat::UserDefaults::standard().stringForKey("cameraPosePath"), std::optional<std::string>("bundle://one.pgp"));
  EXPECT_EQ(plat::UserDefaults::standard().stringForKey("cameraProductId"),
            std::optional<std::string>("pack:bundle://one.pgp"));
  EXPECT_EQ(chosenFor("../outside.pgp"), 1) << "a stored path never leaves the store folder";
  EXPECT_EQ(chosenFor(""), 1);

  cards({card("a.pgp"), card("b.pgp")});
  EXPECT_EQ(chosenFor("zzz"), 0) << "no built-in card: the first card";
}

TEST_F(CameraPoseTest, EmptyCardListAndUnknownPathsChangeNothing) {
  cards({});
  camera::VXiOS7CameraController screen;
  // An empty list gives index −1. Out-of-range indices and an empty download result leave it
  // there.
  EXPECT_EQ(screen.cameraPoseIndex(), -1);
  EXPECT_FALSE(screen.checkPoseRate());
  screen.setCameraPoseIndex(-1, 0);
  screen.setCameraPoseIndex(0, 0);
  screen.downloadPackFinished(pose::VXCardList{});
  EXPECT_EQ(screen.cameraPoseIndex(), -1);

  cards({card("bundle://one.pgp"), card("bundle://front.pgp", "true")});
  plat::UserDefaults::standard().setObject(plat::Value("bundle://front.pgp"), "cameraPosePath");
  camera::VXiOS7CameraController front;
  EXPECT_EQ(front.cameraPoseIndex(), 1);
  // A card whose front is "true" switches the new controller to the front camera.
  EXPECT_EQ(front.cameraMode(), camera::VXCameraMode::Front) << "a front-camera pose starts on the front camera";
  // An unknown path keeps the current card, a known path selects its index, and index 7 is past
  // the list and ignored.
  front.selectPackCard("bundle://nowhere.pgp");
  EXPECT_EQ(front.cameraPoseIndex(), 1);
  front.selectPackCard("bundle://one.pgp");
  EXPECT_EQ(front.cameraPoseIndex(), 0);
  front.setCameraPoseIndex(7, 0);
  EXPECT_EQ(front.cameraPoseIndex(), 0);
}

}  // namespace camera_views_test
