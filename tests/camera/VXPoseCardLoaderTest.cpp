/*
 * Tests VXPoseCardLoader on .pgp pose cards that writeCard builds on the fly with
 * posegen::PoseBuilder and pose::posePassword. Each card carries a 640 x 960 SVG drawing, one 8 x
 * 8 red bitmap layer boxed at 0 0 320 480, and a face guide. unpackedFolders counts the temporary
 * entries whose names start with "pose-", so a test can check that loading a card leaves no
 * unpacked copy behind. The loader holds the pictures of the last card it read. Reading another
 * card, or calling freePaserLayers, releases them, so results from earlier loads lose their
 * textures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "camera/VXPoseCardLoader.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "pose/PosePassword.h"
#include "pose/VXPoseParserLayer.h"
#include "pose/svg/SVGDocument.h"
#include "posegen/PoseBuilder.h"
#include "support/TestEnvironment.h"

namespace pose_card_loader_test {

using camera::VXPoseCardLoader;

// A pose of `width` x `height` (0: the card names no size) whose drawing is
// 640 x 960, with one bitmap layer and a face guide.
std::string writeCard(const std::string& folder, const std::string& name, int width, int height) {
  // A white rectangle outline filling most of the 640 x 960 drawing.
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='640' height='960' viewBox='0 0 640 960'>"
      "<rect x='10' y='10' width='620' height='940' fill='none' stroke='#ffffff' stroke-width='8'/></svg>";
  posegen::LayerOptions box;
  box.bbox = "0 0 320 480";
  const std::string path = folder + "/" + name;
  // A width or height of 0 writes a card that names no size.
  EXPECT_TRUE(posegen::PoseBuilder("2.0", width, height)
                  .svgLayer("outline.svg", svg)
                  .bitmapRGBA("layer.png", posegen::solidPNG(8, 8, {255, 0, 0, 255}), box)
                  .face("256 288", "384 288", "320 480", "eye")
                  .write(path, pose::posePassword()));
  return path;
}

int unpackedFolders() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(plat::Paths::shared().temporary()))
    if (entry.path().filename().string().rfind("pose-", 0) == 0) ++n;
  return n;
}

class PoseCardLoaderTest : public vxtest::VexloTest {
 protected:
  vxtest::TempDir folder;
};

TEST_F(PoseCardLoaderTest, ReadsTheDrawingSizeLayersAndFaceAndLeavesNoFilesBehind) {
  struct Case {
    const char* name;
    int width, height;  // as the card names them
    int docWidth, docHeight;
    size_t layers;  // bitmap layers need the card's size: a card without one has none
  };
  // A named 300 x 450 size is kept and its bitmap layer loads. Without a size, the drawing's 640 x
  // 960 is used and no bitmap layer is read.
  const Case cases[] = {{"named size", 300, 450, 300, 450, 1}, {"size from the drawing", 0, 0, 640, 960, 0}};
  for (const Case& c : cases) {
    VXPoseCardLoader loader;
    // The count is taken before each load, so only folders left by this load change it.
    const int before = unpackedFolders();
    const camera::VXPoseCard card = loader.load(writeCard(folder.path(), "card.pgp", c.width, c.height));
    ASSERT_TRUE(card.document) << c.name;
    EXPECT_EQ(card.docWidth, c.docWidth) << c.name;
    EXPECT_EQ(card.docHeight, c.docHeight) << c.name;
    ASSERT_EQ(card.layers.size(), c.layers) << c.name;
    if (c.layers > 0) {
      EXPECT_TRUE(card.layers[0]->texture()) << c.name << ": the layer's picture is ready for the scene";
    }
    EXPECT_TRUE(card.face.faceSupport) << c.name;
    EXPECT_EQ(unpackedFolders(), before) << c.name << ": the unpacked card is removed";
  }
}

TEST_F(PoseCardLoaderTest, ReadingTheNextCardLetsGoOfThePreviousCardsPictures) {
  VXPoseCardLoader loader;
  const std::string path = writeCard(folder.path(), "card.pgp", 640, 960);
  const camera::VXPoseCard first = loader.load(path);
  ASSERT_EQ(first.layers.size(), 1u);
  ASSERT_TRUE(first.layers[0]->texture());

  // Loading nothing still releases the first card's pictures and returns an empty card with size
  // 0.
  const camera::VXPoseCard none = loader.load(std::nullopt);
  EXPECT_FALSE(first.layers[0]->texture()) << "the scene must not keep two cards' pictures";
  EXPECT_FALSE(none.document);
  EXPECT_TRUE(none.layers.empty());
  EXPECT_EQ(none.docWidth, 0);

  // A missing file also gives an empty card.
  const camera::VXPoseCard missing = loader.load(folder.file("gone.pgp"));
  EXPECT_FALSE(missing.document);
  EXPECT_TRUE(missing.layers.empty());

  const camera::VXPoseCard again = loader.load(path);
  ASSERT_EQ(again.layers.size(), 1u);
  // Freeing layers directly releases the current card's textures, after which the loader holds no
  // card.
  loader.freePaserLayers();
  EXPECT_FALSE(again.layers[0]->texture());
  EXPECT_FALSE(loader.holdsCard());
}

}  // namespace pose_card_loader_test
