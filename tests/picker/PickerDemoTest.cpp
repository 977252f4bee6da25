// The pose picker end to end, headless: open it, choose a pack and a card,
// visit the store entry, with a screenshot after each step (written to
// <build>/screenshots/pose-picker/).

#include <gtest/gtest.h>

#include "PickerStage.h"
#include "kit/OutlineLabel.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "store/VXCameraCarousel.h"
#include "picker/VXCardCarousel.h"
#include "picker/VXPoseView.h"
#include "support/TestEnvironment.h"

namespace {

using PickerDemoTest = vxtest::VexloTest;

std::string shotFolder() {
  std::string folder = std::string(VX_BINARY_DIR) + "/screenshots/pose-picker";
  (void)plat::makeDirectories(folder);
  return folder;
}

TEST_F(PickerDemoTest, ChooseAPackAndACard) {
  pickertest::PickerStage stage;
  auto picker = stage.pushPicker();
  auto& pose = *picker->poseView();
  const std::string folder = shotFolder();
  std::vector<std::string> shots;
  auto shoot = [&](const std::string& name) {
    shots.push_back(folder + "/" + name + ".png");
    stage.screenshot(shots.back());
  };

  loop().advance(2.0);
  EXPECT_EQ(pose.titleLabel().text(), "Everyday");
  shoot("01-opened");

  // The pack right of the cursor: Party.
  plat::Rect packs = pose.smallCarousel().frame();
  stage.tap({160 + store::VXCameraCarousel::kItemWidth, packs.midY()});
  loop().advance(2.0);
  EXPECT_EQ(pose.titleLabel().text(), "Party");
  EXPECT_EQ(pose.indexLabel().text(), "1 / 5");
  shoot("02-party");

  // The card peeking in at the right edge scrolls in; tapping it again chooses it.
  plat::Rect cards = pose.cardCarousel().frame();
  stage.tap({305, cards.midY()});
  loop().advance(1.0);
  EXPECT_EQ(pose.indexLabel().text(), "2 / 5");
  stage.tap({160, cards.midY()});
  loop().advance(0.1);
  shoot("03-card-chosen");
  loop().advance(0.5);
  EXPECT_EQ(stage.camera->calls, (std::vector<std::string>{"selectPackCard bundle://packs/party/pose02.pgp"}));

  // Back along the packs to the store entry (a tap on the store box itself
  // would open the store).
  stage.tap({160 - store::VXCameraCarousel::kItemWidth, packs.midY()});
  loop().advance(1.5);
  EXPECT_EQ(pose.titleLabel().text(), "Everyday");
  pose.smallCarousel().scrollToItemAtIndex(0, true);
  loop().advance(1.5);
  EXPECT_EQ(pose.titleLabel().text(), "Store");
  ASSERT_TRUE(pose.description());
  shoot("04-store");

  std::vector<std::string> pictures;
  for (const auto& path : shots) {
    auto bytes = plat::readFile(path);
    ASSERT_TRUE(bytes) << path;
    auto image = plat::Image::decode(*bytes);
    ASSERT_TRUE(image) << path;
    EXPECT_EQ((*image)->width(), 640);
    EXPECT_EQ((*image)->height(), 1136);
    pictures.push_back((*image)->rgbaBytes());
  }
  for (size_t i = 1; i < pictures.size(); ++i) EXPECT_NE(pictures[i], pictures[i - 1]) << "step " << i;
}

}  // namespace
