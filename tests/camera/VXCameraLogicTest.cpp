/*
 * Checks the camera's pure logic: how VXCameraSettings reads and writes its "Camera" dictionary in
 * the standard user defaults, the numbers, stored names, button images and tap cycles of the flash
 * and camera modes, and the sizing arithmetic of VXCameraGeometry and VXGridTableView. The
 * settings tests go through the shared test fixture and expect first-start values from defaults
 * with nothing stored, so each of them depends on starting without a saved "Camera" entry. The
 * geometry and grid tests call static functions only and need no fixture.
 */
#include <gtest/gtest.h>

#include "camera/VXCameraGeometry.h"
#include "camera/VXCameraModes.h"
#include "camera/VXCameraSettings.h"
#include "camera/library/VXGridTableView.h"
#include "platform/store/UserDefaults.h"
#include "support/TestEnvironment.h"

namespace {

using camera::VXCameraGeometry;
using camera::VXCameraSettings;
using camera::VXFlashMode;
using camera::VXFrontFlashMode;
using camera::VXPixelSize;

class VXCameraSettingsTest : public vxtest::VexloTest {};

// With no "Camera" dictionary at all, the read gives filter 1, back flash Auto and front flash On.
TEST_F(VXCameraSettingsTest, FirstStartUsesTheConstructionDefaults) {
  const VXCameraSettings s = VXCameraSettings::read(plat::UserDefaults::standard());
  EXPECT_EQ(s.filterType, 1);
  EXPECT_EQ(s.backFlashMode, VXFlashMode::Auto);
  EXPECT_EQ(s.frontFlashMode, VXFrontFlashMode::On);
}

// All 4 back modes are crossed with both front modes; a filter of 5 + back stays in 5..8, inside
// the 0..15 range a read accepts, so every round trip must come back unchanged.
TEST_F(VXCameraSettingsTest, RoundTripsEveryModeByListPosition) {
  auto& defaults = plat::UserDefaults::standard();
  for (int back = 0; back < 4; ++back) {
    for (int front = 0; front < 2; ++front) {
      VXCameraSettings s;
      s.filterType = 5 + back;
      s.backFlashMode = static_cast<VXFlashMode>(back);
      s.frontFlashMode = static_cast<VXFrontFlashMode>(front);
      s.write(defaults);
      const VXCameraSettings r = VXCameraSettings::read(defaults);
      EXPECT_EQ(r.filterType, 5 + back);
      EXPECT_EQ(static_cast<int>(r.backFlashMode), back);
      EXPECT_EQ(static_cast<int>(r.frontFlashMode), front);
    }
  }
  // Names are picked by enum position: On is number 1, and position 1 of the back-flash name list
  // is "Auto", so On is written as the word "Auto".
  VXCameraSettings on;
  on.backFlashMode = VXFlashMode::On;
  on.write(defaults);
  EXPECT_EQ((*defaults.dictionaryForKey("Camera"))["FlashMode"].asString(), "Auto") << "stored by position, not meaning";
}

// When the dictionary exists but lacks a key, the rows show that a missing filter reads 0, a
// missing or unknown back flash reads 2 (Auto) and a missing or unknown front flash reads 0 (Off).
// Only the first-start read gives front On.
TEST_F(VXCameraSettingsTest, StoredValuesReadAsTheSpecifiedTable) {
  auto& defaults = plat::UserDefaults::standard();
  const struct {
    plat::Dictionary stored;
    int filter, back, front;
  } cases[] = {
      {{{"FlashMode", plat::Value("Auto")}}, 0, 1, 0},
      {{{"FlashMode", plat::Value("Open")}, {"FilterColor", plat::Value(7)}}, 7, 2, 0},
      {{{"FlashMode", plat::Value("Strobe")}, {"FrontFlashMode", plat::Value("Open")}}, 0, 2, 1},
      {{{"FrontFlashMode", plat::Value("Dim")}, {"FilterColor", plat::Value(15)}}, 15, 2, 0},
      // A filter outside 0..15 falls back to the default filter.
      {{{"FilterColor", plat::Value(16)}}, 1, 2, 0},
      {{{"FilterColor", plat::Value(-3)}}, 1, 2, 0},
      {{{"FilterColor", plat::Value(1000000)}}, 1, 2, 0},
  };
  // Each row replaces the whole "Camera" dictionary, so no key from an earlier row carries into
  // the next one.
  for (const auto& c : cases) {
    defaults.setObject(plat::Value(c.stored), "Camera");
    const VXCameraSettings r = VXCameraSettings::read(defaults);
    EXPECT_EQ(r.filterType, c.filter) << plat::Value(c.stored).description();
    EXPECT_EQ(static_cast<int>(r.backFlashMode), c.back) << plat::Value(c.stored).description();
    EXPECT_EQ(static_cast<int>(r.frontFlashMode), c.front) << plat::Value(c.stored).description();
  }
  // getParameter returns the name's position in the list, so "Torch" gives 3; an absent name gives
  // the fallback passed in, here 2.
  EXPECT_EQ(VXCameraSettings::getParameter(std::nullopt, VXCameraSettings::backFlashNames(), 2), 2);
  EXPECT_EQ(VXCameraSettings::getParameter("Torch", VXCameraSettings::backFlashNames(), 2), 3);
}

// The modes keep the numbers older settings files and analytics were written
// with; each row is one mode: its number, the name it is stored under, the
// button image and where the flash button's tap takes it.
class VXCameraModesTest : public vxtest::VexloTest {};

TEST_F(VXCameraModesTest, BackFlashModesKeepTheirNumbersNamesImagesAndCycle) {
  const struct {
    VXFlashMode mode;
    int number;
    const char* stored;
    const char* image;
    VXFlashMode next;
  } modes[] = {
      {VXFlashMode::Off, 0, "Close", "camera_flash_off.png", VXFlashMode::On},
      {VXFlashMode::On, 1, "Auto", "camera_flash_on.png", VXFlashMode::Auto},
      {VXFlashMode::Auto, 2, "Open", "camera_flash_auto.png", VXFlashMode::Torch},
      {VXFlashMode::Torch, 3, "Torch", "camera_flash_light.png", VXFlashMode::Off},
  };
  auto& defaults = plat::UserDefaults::standard();
  // For each mode, the row checks its number, its stored name both from backFlashName and in the
  // written dictionary, the read-back, the image and the next mode in the cycle Off, On, Auto,
  // Torch, Off.
  for (const auto& m : modes) {
    EXPECT_EQ(static_cast<int>(m.mode), m.number);
    VXCameraSettings s;
    s.backFlashMode = m.mode;
    EXPECT_EQ(s.backFlashName(), m.stored);
    s.write(defaults);
    EXPECT_EQ((*defaults.dictionaryForKey("Camera"))["FlashMode"].asString(), m.stored);
    EXPECT_EQ(VXCameraSettings::read(defaults).backFlashMode, m.mode) << m.stored;
    EXPECT_STREQ(camera::flashImageFor(m.mode), m.image);
    EXPECT_EQ(camera::nextBackFlashMode(m.mode), m.next) << m.number;
  }
  // LeaveTorch has no row: it has number 4, and a tap from it goes to Off like a tap from Torch.
  EXPECT_EQ(static_cast<int>(VXFlashMode::LeaveTorch), 4);
  EXPECT_EQ(camera::nextBackFlashMode(VXFlashMode::LeaveTorch), VXFlashMode::Off);
}

TEST_F(VXCameraModesTest, FrontFlashAndCameraModesKeepTheirNumbers) {
  const struct {
    VXFrontFlashMode mode;
    int number;
    const char* stored;
    const char* image;
  } front[] = {{VXFrontFlashMode::Off, 0, "Close", "camera_flash_off.png"},
               {VXFrontFlashMode::On, 1, "Open", "camera_flash_on.png"}};
  auto& defaults = plat::UserDefaults::standard();
  for (const auto& m : front) {
    EXPECT_EQ(static_cast<int>(m.mode), m.number);
    EXPECT_STREQ(camera::flashImageFor(m.mode), m.image);
    VXCameraSettings s;
    s.frontFlashMode = m.mode;
    s.write(defaults);
    EXPECT_EQ((*defaults.dictionaryForKey("Camera"))["FrontFlashMode"].asString(), m.stored);
  }
  // The front flash has only two modes, so toggling swaps them; the camera modes start at 1, not
  // 0.
  EXPECT_EQ(camera::toggled(VXFrontFlashMode::On), VXFrontFlashMode::Off);
  EXPECT_EQ(camera::toggled(VXFrontFlashMode::Off), VXFrontFlashMode::On);
  EXPECT_EQ(static_cast<int>(camera::VXCameraMode::Back), 1);
  EXPECT_EQ(static_cast<int>(camera::VXCameraMode::Front), 2);
  EXPECT_EQ(camera::otherCamera(camera::VXCameraMode::Back), camera::VXCameraMode::Front);
  EXPECT_EQ(camera::otherCamera(camera::VXCameraMode::Front), camera::VXCameraMode::Back);
}

// Large photos are halved (3000x2000 gives 1500x1000), small ones are doubled (1x1 gives 2x2) and
// some are kept (400x600). In the preview, a 3:5 photo is 477 high and 286 wide, centred with x =
// (320 − 286) / 2 = 17.
TEST(VXCameraGeometryTest, LibraryPhotoSizes) {
  const struct {
    int w, h;
    VXPixelSize out;
  } cases[] = {{3000, 2000, {1500, 1000}}, {300, 500, {600, 1000}}, {400, 600, {400, 600}},
               {2500, 1000, {1250, 500}},  {401, 500, {401, 500}},  {1, 1, {2, 2}}};
  for (const auto& c : cases) EXPECT_EQ(VXCameraGeometry::libraryTargetSize(c.w, c.h), c.out) << c.w << "x" << c.h;
  EXPECT_EQ(VXCameraGeometry::libraryPreviewFrame(1000, 1000, true), plat::Rect(0, 78, 320, 320));
  EXPECT_EQ(VXCameraGeometry::libraryPreviewFrame(600, 1000, true), plat::Rect(17, 0, 286, 477));
}

TEST(VXCameraGeometryTest, ResultFrameAndWatermarkRectangle) {
  // A 480x640 photo fills the 320 width and rounds 426.7 up to 427 in height. A 640x480 photo is
  // 240 high and is centred in that 427 band, 93 below y 50. With the flag false, a 1:2 photo is
  // 427 high and 213 wide, at x = 53.5.
  EXPECT_EQ(VXCameraGeometry::resultPhotoFrame(480, 640, true), plat::Rect(0, 50, 320, 427));
  EXPECT_EQ(VXCameraGeometry::resultPhotoFrame(640, 480, true), plat::Rect(0, 50 + 93, 320, 240));
  EXPECT_EQ(VXCameraGeometry::resultPhotoFrame(1000, 2000, false), plat::Rect(53.5, 0, 213, 427));
  // A quarter of the width, the mark's aspect, 2 % from the right and bottom.
  const plat::Rect mark = VXCameraGeometry::watermarkRect(1000, 800, 200, 77);
  // For a 1000x800 photo and a 200x77 mark, the width is 1000 / 4 = 250 and the height is 96.25.
  // The right edge is 1000 − 20 and the bottom edge is 800 − 16, each 2 % of that side.
  EXPECT_DOUBLE_EQ(mark.width(), 250);
  EXPECT_DOUBLE_EQ(mark.height(), 250 * 77.0 / 200);
  EXPECT_DOUBLE_EQ(mark.maxX(), 980);
  EXPECT_DOUBLE_EQ(mark.maxY(), 784);
  EXPECT_DOUBLE_EQ(VXCameraGeometry::watermarkRect(1001, 10, 200, 77).width(), 250) << "whole pixels";
}

// The short side is capped at 1024 and the other side is scaled to match: 2448 becomes 1024 and
// 3264 becomes 1365. The clip is a square of the short side, centred, with its offset rounded
// down: (1365 − 1024) / 2 = 170.5 gives 170.
TEST(VXCameraGeometryTest, ShareSizingTable) {
  const struct {
    int w, h;
    VXPixelSize size;
    int margin;
    const char* clip;
  } cases[] = {
      {3264, 2448, {1365, 1024}, 13, "170,0,1024,1024"},
      {2448, 3264, {1024, 1365}, 13, "0,170,1024,1024"},
      {1000, 800, {1000, 800}, 10, "100,0,800,800"},
      {1024, 4000, {1024, 4000}, 40, "0,1488,1024,1024"},
      {150, 100, {150, 100}, 2, "25,0,100,100"},
      {2049, 1025, {2047, 1024}, 20, "511,0,1024,1024"},
  };
  for (const auto& c : cases) {
    const VXPixelSize s = VXCameraGeometry::shareSize(c.w, c.h);
    EXPECT_EQ(s, c.size) << c.w << "x" << c.h;
    EXPECT_EQ(VXCameraGeometry::shareCropMargin(s), c.margin) << c.w << "x" << c.h;
    EXPECT_EQ(VXCameraGeometry::shareClipBounds(s), c.clip) << c.w << "x" << c.h;
  }
}

// digitTop for a count of 10 reaches the top bar's bottom, and the digit rises as the count grows.
// Each count after 4 shortens the step by 0.025 s, so 8 gives 0.3 − 0.1 = 0.2.
TEST(VXCameraGeometryTest, SelfTimerDigitHeightsAndStepsAndOrientation) {
  // Bottom bar at 466, top bar's bottom at 58.
  EXPECT_DOUBLE_EQ(VXCameraGeometry::digitTop(1, 466, 58), 406);
  EXPECT_DOUBLE_EQ(VXCameraGeometry::digitTop(10, 466, 58), 58);
  EXPECT_LT(VXCameraGeometry::digitTop(7, 466, 58), VXCameraGeometry::digitTop(6, 466, 58));
  const struct {
    int count;
    double delay;
  } steps[] = {{4, 0.3}, {5, 0.275}, {8, 0.2}, {9, 0.175}};
  for (const auto& s : steps) EXPECT_DOUBLE_EQ(VXCameraGeometry::countUpDelay(s.count), s.delay) << s.count;
  // Only orientations 3 and 4 are kept; every other value listed becomes 1.
  const int orientations[][2] = {{0, 1}, {1, 1}, {2, 1}, {3, 3}, {4, 4}, {5, 1}, {6, 1}};
  for (const auto& o : orientations) EXPECT_EQ(VXCameraGeometry::normalisedOrientation(o[0]), o[1]) << o[0];
}

// Three items fill a row, so the row count is the count divided by 3, rounded up (7 gives 3), and
// row 2, column 1 is index 2 × 3 + 1 = 7.
TEST(VXGridTableViewLogicTest, RowsAndIndexes) {
  const size_t rows[][2] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}};
  for (const auto& r : rows) EXPECT_EQ(camera::VXGridTableView::rowsForCount(r[0]), r[1]) << r[0];
  EXPECT_EQ(camera::VXGridTableView::getIndexRow(2, 1), 7);
}

}  // namespace
