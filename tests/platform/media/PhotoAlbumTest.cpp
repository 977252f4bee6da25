/*
 * Tests PhotoAlbum saving, listing and loading images in a folder given as a HeldPath. saveImage
 * returns an address that photoURLs lists and loadImage accepts, and albumFolderNames reads the
 * folder directly to show which files lie beside the photos. One test runs itself again as a
 * TestChild, so that a file-size cap binds only the child's save while the parent checks the
 * shared folder afterwards. Other tests check that loadImage refuses addresses outside the album
 * and that files not named as its photos are not listed.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/HeldPath.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/store/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"

namespace {

std::shared_ptr<plat::Image> albumTestImage(int width, int height, uint8_t red) {
  // Fills every pixel with one colour; the red channel tells the photos apart.
  auto image = plat::Image::create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->setPixel(x, y, {red, 20, 30, 255});
  return image;
}

// Every name in the folder but "." and ".."; hidden names (temporaries) too
// when asked.
std::vector<std::string> albumFolderNames(const std::string& folder, bool hidden = false) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      // Names starting with a dot are dropped unless hidden is set, which is how leftover
      // temporaries are made visible.
      if (name == "." || name == ".." || (name[0] == '.' && !hidden)) continue;
      names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

TEST(PhotoAlbumTest, SavesWholePhotosUnderNewNamesAndListsNewestFirst) {
  vxtest::TempDir dir;
  plat::PhotoAlbum album(plat::HeldPath(dir.file("Vexlo")));
  EXPECT_TRUE(album.photoURLs()->empty()) << "an album not yet made is empty";
  auto first = album.saveImage(*albumTestImage(30, 20, 200));
  auto second = album.saveImage(*albumTestImage(12, 40, 10));
  ASSERT_TRUE(first.ok()) << first.error().localizedDescription();
  ASSERT_TRUE(second.ok());
  EXPECT_NE(*first, *second);
  // Newest first: second was saved last, so it leads the list.
  EXPECT_EQ(*album.photoURLs(), (std::vector<std::string>{*second, *first}));
  EXPECT_EQ(albumFolderNames(album.folder().reach()).size(), 2u) << "no temporary file is left beside the photos";

  auto loaded = album.loadImage(*first);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ((*loaded)->width(), 30);
  EXPECT_EQ((*loaded)->height(), 20);
  // Matching width, height and one pixel's red value show that the photo came back whole.
  EXPECT_EQ((*loaded)->pixelAt(3, 3).r, 200);
}

// A photo the disk cannot take whole (a file-size cap, as a full disk or a
// quota would be) fails the save and leaves no torn photo for the album to
// list beside the ones it had. The cap binds the whole process, so the save
// runs in the test's child, in the parent's album.
void saveNoiseUnderACap(const std::string& folder) {
  // Noise does not compress: its PNG is many times the cap.
  auto noise = plat::Image::create(200, 200);
  // A fixed seed makes the same noise on every run; each pixel takes three bytes of a new linear
  // congruential state.
  uint32_t seed = 12345;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      seed = seed * 1664525u + 1013904223u;
      noise->setPixel(x, y, {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), 255});
    }
  plat::PhotoAlbum album{plat::HeldPath(folder)};
  // The cap is set only after the picture is drawn and the album is made, so it meets only the
  // save's writes.
  vxtest::FileSizeLimit cap(8192);
  auto saved = album.saveImage(*noise);
  ASSERT_FALSE(saved.ok()) << "the cut-short save was reported as saved";
  EXPECT_EQ(saved.error().domain(), plat::kPhotoAlbumErrorDomain);
}

TEST(PhotoAlbumTest, APhotoThatCannotBeWrittenWholeLeavesNoFileBehind) {
  // In the child started below, this test does only the capped save, in the folder passed as its
  // argument, and returns.
  if (vxtest::TestChild::is("capped saver")) return saveNoiseUnderACap(vxtest::TestChild::argument());
  vxtest::TempDir dir;
  plat::PhotoAlbum album(plat::HeldPath(dir.file("Vexlo")));
  auto kept = album.saveImage(*albumTestImage(4, 4, 7));
  ASSERT_TRUE(kept.ok());
  // The child runs in its own process, so the cap never reaches the parent; wait blocks until the
  // child ends and names its task in the failure message.
  const auto end = vxtest::TestChild::start("capped saver", album.folder().reach()).wait("the save under a file-size cap");
  EXPECT_TRUE(end.passed()) << "the save under a cap failed as an album error: the child " << end;
  // Only the kept photo's file name, the part of its address after the last slash, may remain;
  // hidden names are listed too, so a temporary would show.
  EXPECT_EQ(albumFolderNames(album.folder().reach(), true), std::vector<std::string>{kept->substr(kept->rfind('/') + 1)})
      << "no torn photo and no temporary file is left";
  EXPECT_EQ(*album.photoURLs(), std::vector<std::string>{*kept});
}

TEST(PhotoAlbumTest, RefusesAddressesOutsideTheAlbumAndReportsAFolderItCannotMake) {
  vxtest::TempDir dir;
  ASSERT_TRUE(plat::writeFileAtomically(dir.file("secret.png"), albumTestImage(2, 2, 1)->encodePNG()).ok());
  plat::PhotoAlbum album(plat::HeldPath(dir.file("Vexlo")));
  // Each address is refused: a file beside the album, a .. path that leads to it, a bare name, and
  // an album photo name that was never saved.
  for (const std::string& url : {dir.file("secret.png"), dir.file("Vexlo/../secret.png"), std::string("IMG_0001.png"),
                                 dir.file("Vexlo/IMG_0009.png")})
    EXPECT_FALSE(album.loadImage(url).ok()) << url;

  // A plain file in the place of the album folder means the folder cannot be made, so saving fails
  // with the album's error domain.
  ASSERT_TRUE(plat::writeFileAtomically(dir.file("blocked"), "a file where the folder should be").ok());
  plat::PhotoAlbum blocked(plat::HeldPath(dir.file("blocked")));
  auto saved = blocked.saveImage(*albumTestImage(4, 4, 9));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().domain(), plat::kPhotoAlbumErrorDomain);
}

TEST(PhotoAlbumTest, IgnoresFilesThatAreNotItsPhotos) {
  vxtest::TempDir dir;
  // The album uses the temporary folder itself, so the other files sit directly beside its photos.
  plat::PhotoAlbum album(plat::HeldPath(dir.path()));
  ASSERT_TRUE(plat::writeFileAtomically(dir.file("IMG_0003.png.tmp"), "torn").ok());
  ASSERT_TRUE(plat::writeFileAtomically(dir.file("notes.txt"), "x").ok());
  auto saved = album.saveImage(*albumTestImage(5, 5, 9));
  ASSERT_TRUE(saved.ok());
  // Neither the .tmp name nor notes.txt is listed; only the new photo is.
  EXPECT_EQ(*album.photoURLs(), std::vector<std::string>{*saved});
}

}  // namespace
