/*
 * Tests VXCameraPoseSelection: restoring the remembered pose card on initPose, changing the
 * current card by index, by pack path or after a download, the rate gate on the shutter, and the
 * request for the front camera. The fixture gives the selection a lambda that returns the test's
 * own cards list, so each test fills cards before calling in. The remembered choice is the pair
 * "cameraPosePath"/"cameraProductId" in the standard defaults; the tests check when the selection
 * leaves that pair alone and when it rewrites it.
 */
#include <gtest/gtest.h>

#include "camera/VXCameraPoseSelection.h"
#include "kit/RatePrompt.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/UserDefaults.h"
#include "support/TestEnvironment.h"

namespace pose_selection_test {

using camera::VXCameraPoseSelection;

// Each card's product id is "pack:" plus its path, so a stored product id shows which card wrote
// it; rate and front are set only when they are given.
std::shared_ptr<pose::VXCardObject> card(const std::string& path, const char* rate = nullptr,
                                         const char* front = nullptr) {
  auto c = std::make_shared<pose::VXCardObject>();
  c->setPgpPath(path);
  c->setProductId("pack:" + path);
  if (rate) c->setRate(std::string(rate));
  if (front) c->setFront(std::string(front));
  return c;
}

// The selection reads a list of the test's own, never the process-wide one.
class PoseSelectionTest : public vxtest::VexloTest {
 protected:
  // The lambda reads cards only when it is called, so it is fine that cards is declared after
  // selection and is built after it.
  VXCameraPoseSelection selection{[this]() -> const pose::VXCardList& { return cards; }};
  pose::VXCardList cards;
  plat::UserDefaults& defaults = plat::UserDefaults::standard();

  // Both keys are written together, matching the pair that initPose reads.
  void remember(const std::string& path, const std::string& productId) {
    defaults.setObject(plat::Value(path), "cameraPosePath");
    defaults.setObject(plat::Value(productId), "cameraProductId");
  }
  std::optional<std::string> storedPath() const { return defaults.stringForKey("cameraPosePath"); }
  std::optional<std::string> storedProduct() const { return defaults.stringForKey("cameraProductId"); }
};

TEST_F(PoseSelectionTest, RestoringLeavesTheStoredPairAloneAndAFallbackOverwritesIt) {
  // here.pgp is given a file under caches()/store so that its card counts as present; gone.pgp has
  // no file and counts as missing.
  const std::string store = plat::Paths::shared().caches() + "/store";
  ASSERT_TRUE(plat::makeDirectories(store));
  ASSERT_TRUE(plat::writeFileAtomically(store + "/here.pgp", "x").ok());
  cards = {card("gone.pgp"), card("bundle://one.pgp"), card("here.pgp"), card("bundle://two.pgp")};
  const struct {
    const char* stored;
    int chosen;
    const char* pathAfter;
    const char* productAfter;
  } cases[] = {
      // Restored: the pair stays as it was stored, product id included.
      {"bundle://two.pgp", 3, "bundle://two.pgp", "older product"},
      {"here.pgp", 2, "here.pgp", "older product"},
      // Fallen back: the first built-in card is remembered in its place.
      {"gone.pgp", 1, "bundle://one.pgp", "pack:bundle://one.pgp"},
      {"bundle://missing.pgp", 1, "bundle://one.pgp", "pack:bundle://one.pgp"},
      {"", 1, "bundle://one.pgp", "pack:bundle://one.pgp"},
  };
  for (const auto& c : cases) {
    remember(c.stored, "older product");
    selection.initPose();
    EXPECT_EQ(selection.cameraPoseIndex(), c.chosen) << c.stored;
    EXPECT_EQ(storedPath(), std::optional<std::string>(c.pathAfter)) << c.stored;
    EXPECT_EQ(storedProduct(), std::optional<std::string>(c.productAfter)) << c.stored;
  }
}

TEST_F(PoseSelectionTest, ChangesReportWhetherTheCardMovedAndOnlyChoicesAreRemembered) {
  cards = {card("bundle://a.pgp"), card("bundle://b.pgp"), card("bundle://c.pgp")};
  remember("bundle://a.pgp", "pack:bundle://a.pgp");
  selection.initPose();
  ASSERT_EQ(selection.cameraPoseIndex(), 0);

  // Indexes outside 0..2, an unknown pack path and an empty download each return false and change
  // neither the index nor the stored pair.
  EXPECT_FALSE(selection.setCameraPoseIndex(3));
  EXPECT_FALSE(selection.setCameraPoseIndex(-1));
  EXPECT_FALSE(selection.selectPackCard("bundle://nowhere.pgp"));
  EXPECT_FALSE(selection.downloadPackFinished({}));
  EXPECT_EQ(selection.cameraPoseIndex(), 0);
  EXPECT_EQ(storedPath(), std::optional<std::string>("bundle://a.pgp"));

  // A successful choice returns true and rewrites the stored pair at once.
  EXPECT_TRUE(selection.setCameraPoseIndex(2));
  EXPECT_EQ(storedPath(), std::optional<std::string>("bundle://c.pgp"));
  EXPECT_TRUE(selection.selectPackCard("bundle://b.pgp"));
  EXPECT_EQ(selection.cameraPoseIndex(), 1);
  EXPECT_EQ(storedProduct(), std::optional<std::string>("pack:bundle://b.pgp"));

  // A download makes the first card current, but the next explicit choice
  // is what gets remembered.
  EXPECT_TRUE(selection.downloadPackFinished({card("new.pgp")}));
  EXPECT_EQ(selection.cameraPoseIndex(), 0);
  EXPECT_EQ(storedPath(), std::optional<std::string>("bundle://b.pgp"));

  // With no cards, a download returns false and currentCard is null.
  cards.clear();
  EXPECT_FALSE(selection.downloadPackFinished({card("new.pgp")})) << "nothing to show yet";
  EXPECT_EQ(selection.currentCard(), nullptr);
}

// A card whose rate is "true" locks the shutter until the rated-current-version flag is set; a
// rate of "false" or no rate never locks. A locked shutter shows camera_lock.png even in library
// mode; unlocked, library mode shows import_ok.png and the camera shows camera_shoot.png.
TEST_F(PoseSelectionTest, RateGateLocksTheShutterUntilThisVersionIsRated) {
  cards = {card("bundle://free.pgp"), card("bundle://locked.pgp", "true"), card("bundle://other.pgp", "false")};
  const struct {
    int index;
    bool rated, library;
    bool locked;
    const char* shutter;
  } cases[] = {
      {0, false, false, false, "camera_shoot.png"}, {0, false, true, false, "import_ok.png"},
      {1, false, false, true, "camera_lock.png"},   {1, false, true, true, "camera_lock.png"},
      {1, true, false, false, "camera_shoot.png"},  {1, true, true, false, "import_ok.png"},
      {2, false, false, false, "camera_shoot.png"},
  };
  for (const auto& c : cases) {
    defaults.setBool(c.rated, kit::kRatePromptRatedCurrentVersion);
    ASSERT_TRUE(selection.setCameraPoseIndex(c.index));
    EXPECT_EQ(selection.checkPoseRate(), c.locked) << c.index << c.rated;
    EXPECT_EQ(selection.shutterImageName(c.library), c.shutter) << c.index << c.rated << c.library;
  }
}

// The restored card has front "true", so wantsFrontCamera is true; moving to card 0, which has no
// front value, turns it off.
TEST_F(PoseSelectionTest, FrontCardsAskForTheFrontCamera) {
  cards = {card("bundle://back.pgp"), card("bundle://front.pgp", nullptr, "true")};
  remember("bundle://front.pgp", "p");
  selection.initPose();
  EXPECT_TRUE(selection.wantsFrontCamera());
  ASSERT_TRUE(selection.setCameraPoseIndex(0));
  EXPECT_FALSE(selection.wantsFrontCamera());
}

}  // namespace pose_selection_test
