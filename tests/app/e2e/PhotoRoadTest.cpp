#include <gtest/gtest.h>
#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "platform/gfx/Image.h"
#include "support/TestEnvironment.h"

namespace photo_road_test {

// The program headless on a fresh data root, the simulated camera showing
// the astronaut; returns the exit status (-1 when it did not exit: a run
// still going after its bound is killed, and the test fails saying so).
int playPhotoRoad(const vxtest::TempDir& home, const std::string& script,
                  const std::string& cameraPicture = vxtest::testDataPath("astronaut.png"),
                  const std::vector<std::string>& extraEnv = {}) {
  std::vector<std::string> env{"DISPLAY",
                               "WAYLAND_DISPLAY",
                               "VEXLO_ALBUM",
                               "VEXLO_HOME=" + home.path(),
                               "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources",
                               "VEXLO_AUDIO=off",
                               "VEXLO_SETTING_CameraImage=" + cameraPicture};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  const std::string scriptPath = home.file("road.script");
  std::ofstream(scriptPath) << script;
  const auto run = e2e::runIn(home.path(), {VX_VEXLO_PATH, "--headless", "--script", scriptPath, "--output",
                                            home.file("shots")},
                              env);
  EXPECT_FALSE(run.hung) << "the photo road was still running after " << e2e::kRunPatienceSeconds
                         << " s and was killed; it wrote:\n"
                         << run.err;
  return run.status;
}

std::vector<std::string> albumPhotos(const vxtest::TempDir& home) {
  std::vector<std::string> names;
  const std::string folder = home.file("Pictures/Vexlo");
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') names.push_back(folder + "/" + e->d_name);
    closedir(dir);
  }
  return names;
}

// Home -> Take Photo -> tips away -> shutter -> result -> Save.
const char* const kTakeAndSave =
    "tap 160 281\nwait 1.0\nidle 0.5\ntap 160 284\nwait 0.3\ntap 160 284\nwait 0.3\nidle 0.5\n"
    "tap 162 524\nsettle 60\nwait 1.5\nscreenshot result\ntap 160 532\nwait 3.0\nscreenshot saved\n";
// The settings' watermark switch first; back home, the page transition and
// the catalogue's first check run before the home screen takes taps again.
const char* const kWatermarkOff = "wait 1.5\ntap 36 532\nwait 1.2\ntap 157 80\nwait 0.6\ntap 36 532\nwait 3.0\n";

TEST(PhotoRoad, TakePhotoSavesTheWholeWatermarkedPhotoToTheAlbum) {
  vxtest::TempDir marked, plain;
  ASSERT_EQ(playPhotoRoad(marked, std::string("wait 1.5\n") + kTakeAndSave), 0);
  ASSERT_EQ(playPhotoRoad(plain, std::string(kWatermarkOff) + kTakeAndSave), 0);
  const auto markedFiles = albumPhotos(marked), plainFiles = albumPhotos(plain);
  ASSERT_EQ(markedFiles.size(), 1u);
  ASSERT_EQ(plainFiles.size(), 1u);
  auto withMark = plat::Image::load(markedFiles[0]);
  auto without = plat::Image::load(plainFiles[0]);
  ASSERT_TRUE(withMark);
  ASSERT_TRUE(without);
  const int w = (*withMark)->width(), h = (*withMark)->height();
  EXPECT_EQ(w, (*without)->width()) << "the photo keeps its size";
  EXPECT_EQ(h, (*without)->height());
  EXPECT_GT(h, w) << "a portrait photo";
  EXPECT_GE(w, 480);

  // The watermark: a quarter of the width, 2 % in from the bottom-right corner.
  const int m = w / 4;
  int differing = 0, total = 0;
  for (int y = h - h / 50 - m * 77 / 200 + 2; y < h - h / 50 - 2; y += 2)
    for (int x = w - w / 50 - m + 2; x < w - w / 50 - 2; x += 2, ++total) {
      const auto a = (*withMark)->pixelAt(x, y), b = (*without)->pixelAt(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++differing;
    }
  EXPECT_GT(differing, total / 4) << "the watermark shows in its corner";
  int cornerDiff = 0;
  for (int y = 0; y < h / 10; y += 4)
    for (int x = w / 2; x < w / 2 + w / 10; x += 4) {
      const auto a = (*withMark)->pixelAt(x, y), b = (*without)->pixelAt(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++cornerDiff;
    }
  EXPECT_EQ(cornerDiff, 0) << "and nowhere near the top";
  for (const char* shot : {"result", "saved"}) EXPECT_TRUE(plat::Image::load(marked.file("shots") + "/" + shot + ".png")) << shot;
}

// A camera picture that cannot be shown leaves the test pattern, and the
// camera screen says why in its light message box over the dimmed screen
// (where the pattern's magenta bar would be); the log names the file. A
// device is refused without a read, and a picture too large to show says
// its size.
TEST(PhotoRoad, ACameraPictureThatCannotBeShownIsToldOnTheCameraScreen) {
  vxtest::TempDir pictures;
  std::string tooLarge = plat::Image::create(16, 16)->encodeJPEG(0.9);
  const size_t frame = tooLarge.find("\xff\xc0");
  ASSERT_NE(frame, std::string::npos);
  for (size_t at : {frame + 5, frame + 7}) {  // height, then width
    tooLarge[at] = char(30000 >> 8);
    tooLarge[at + 1] = char(30000 & 0xff);
  }
  std::ofstream(pictures.file("large.jpg"), std::ios::binary) << tooLarge;
  const struct {
    std::string path, sentence;
  } cases[] = {
      {pictures.file("missing.png"), "The file cannot be opened: No such file or directory."},
      {"/dev/zero", "The path names a device, not a file."},
      {pictures.file("large.jpg"),
       "The picture is 30000 \u00d7 30000, larger than the 16384 \u00d7 16384 this program shows."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    vxtest::TempDir home;
    ASSERT_EQ(playPhotoRoad(home, "wait 1.5\ntap 160 281\nwait 1.0\nidle 0.5\nscreenshot camera\n", c.path), 0);
    auto shot = plat::Image::load(home.file("shots/camera.png"));
    ASSERT_TRUE(shot);
    const plat::RGBA8 box = (*shot)->pixelAt(60, 720);
    EXPECT_GT(box.r, 220);
    EXPECT_GT(box.g, 200);
    EXPECT_GT(box.b, 150);
    std::ifstream logFile(home.file("vexlo.log"));
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Image: " + c.path + ": " + c.sentence), std::string::npos) << log;
  }
}

// With an analytics key (and no report address) the photo's event reaches a
// report stored on the program's own data root when it terminates; nothing
// is sent anywhere.
TEST(PhotoRoad, TakePhotoEventReachesAStoredReport) {
  vxtest::TempDir home;
  ASSERT_EQ(playPhotoRoad(home, std::string("wait 1.5\n") + kTakeAndSave, vxtest::testDataPath("astronaut.png"),
                          {"VEXLO_SETTING_AnalyticsApiKey=PHOTOROADTEST0000000", "VEXLO_SETTING_AnalyticsReportURL="}),
            0);
  const std::string folder = home.file("Application Support/TallyFiles");
  int withEvent = 0, blocks = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() != 36 || name[0] == '.') continue;
      ++blocks;
      std::ifstream in(folder + "/" + name, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.find("Take Photo") != std::string::npos) ++withEvent;
    }
    closedir(dir);
  }
  EXPECT_GE(blocks, 1);
  EXPECT_EQ(withEvent, 1);
}

}  // namespace photo_road_test
