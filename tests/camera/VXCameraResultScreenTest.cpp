/*
 * Drives VXCameraResultScreen through fakes. Progress records the calls made on the progress box,
 * Events records analytics, and Host stands in for the camera screen with a canvas, a preview, two
 * bars and a log of calls. SetUp installs the resource bundle and the Events sink, and TearDown
 * restores the previous ones in reverse order. Each screen gets its own photo album, by default
 * env.root()/album. Tests advance loop() to run the screen's timed animations and its deferred
 * saving, then check the views, the call logs and the saved or stamped images.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <utility>

#include "analytics/AnalyticsEvents.h"
#include "camera/VXCameraResultScreen.h"
#include "camera/VXStarView.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/core/HeldPath.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "platform/ui/ImageView.h"
#include "share/ShareProgressService.h"
#include "support/OtherUser.h"
#include "support/TestEnvironment.h"

namespace result_screen_test {

using camera::VXCameraPhotoFacts;
using camera::VXCameraResultScreen;

// Each call is kept as a short string so a test can compare the whole sequence. updateMessage also
// keeps its text so the reported reason can be checked.
class Progress : public share::ShareProgressService {
 public:
  void showUpdateProgress(const std::string& m) override { calls.push_back("show " + m); }
  void updateMessage(const std::string& m, bool closable) override {
    calls.push_back(closable ? "update closable" : "update");
    lastMessage = m;
  }
  void removeProgress(bool) override { calls.push_back("remove"); }
  void progressFinished() override { calls.push_back("finished"); }
  std::vector<std::string> calls;
  std::string lastMessage;
};

class Events : public analytics::AnalyticsEvents {
 public:
  // Absent parameters are stored as an empty dictionary, so lookups on last still work after an
  // event without parameters.
  void logEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters, bool) override {
    names.push_back(name);
    last = parameters.value_or(plat::Dictionary{});
  }
  void endTimedEvent(const std::string&, const std::optional<plat::Dictionary>&) override {}
  void logError(const std::string&, const std::string&, const plat::Exception*) override {}
  void logError(const std::string&, const std::string&, const plat::Error*) override {}
  std::vector<std::string> names;
  plat::Dictionary last;
};

// The camera screen reduced to what the result screen touches: a canvas with
// a preview between two bars, and a record of what it was asked to do.
class Host : public camera::VXCameraResultHost {
 public:
  // The frames match a 320x568 screen whose top bar ends at 58 and whose bottom bar starts at 466,
  // the same numbers the self-timer geometry test uses.
  Host() {
    canvas->addSubview(preview);
    canvas->addSubview(top);
    canvas->addSubview(bottom);
  }
  plat::View& resultCanvas() override { return *canvas; }
  // Library photos have no top bar, so the screen must cope with a null pointer here.
  plat::View* resultTopBar() override { return facts.library ? nullptr : top.get(); }
  plat::View& resultBottomBar() override { return *bottom; }
  plat::View& resultPreview() override { return *preview; }
  void resultPreviewShown(bool shown) override { calls.push_back(shown ? "preview shown" : "preview hidden"); }
  void enableAllControls(bool enable) override { calls.push_back(enable ? "controls on" : "controls off"); }
  void resumeCamera() override { calls.push_back("resume"); }
  void backToCapture() override { calls.push_back("back to capture"); }
  VXCameraPhotoFacts photoFacts() const override { return facts; }
  bool resultSlowDevice() const override { return false; }

  std::shared_ptr<plat::View> canvas = std::make_shared<plat::View>(plat::Rect(0, 0, 320, 568));
  std::shared_ptr<plat::View> preview = std::make_shared<plat::View>(plat::Rect(0, 50, 320, 427));
  std::shared_ptr<plat::View> top = std::make_shared<plat::View>(plat::Rect(0, 0, 320, 58));
  std::shared_ptr<plat::View> bottom = std::make_shared<plat::View>(plat::Rect(0, 466, 320, 102));
  VXCameraPhotoFacts facts;
  std::vector<std::string> calls;
};

// The image is opaque, one solid colour and at scale 1, so its pixel size equals the w and h asked
// for.
std::shared_ptr<plat::Image> photo(int w, int h) {
  plat::GraphicsContext gc(plat::Size{double(w), double(h)}, 1.0, /*opaque=*/true);
  gc.setFillColor(plat::Color::rgb(250, 120, 20));
  gc.fillRect(plat::Rect(0, 0, w, h));
  return gc.makeImage();
}

class ResultScreenTest : public vxtest::VexloTest {
 protected:
  // The built resources are used when their Info.plist exists; otherwise findResources supplies
  // them. The previous bundle and sink are kept so TearDown can put them back.
  void SetUp() override {
    const std::string built = std::string(VX_BINARY_DIR) + "/resources";
    previousBundle_ = plat::Bundle::setMain(std::make_shared<plat::Bundle>(
        plat::fileExists(built + "/Info.plist") ? built : plat::Bundle::findResources()));
    previousEvents_ = analytics::setAnalyticsEvents(events);
  }
  void TearDown() override {
    analytics::setAnalyticsEvents(previousEvents_);
    plat::Bundle::setMain(previousBundle_);
  }
  // An empty folder name selects env.root()/album, which the file-system tests below replace with
  // a folder that cannot be written.
  std::shared_ptr<VXCameraResultScreen> make(bool watermark, const std::string& albumFolder = "") {
    return make(watermark, plat::PhotoAlbum(plat::HeldPath(albumFolder.empty() ? env.root() + "/album" : albumFolder)));
  }
  std::shared_ptr<VXCameraResultScreen> make(bool watermark, plat::PhotoAlbum album) {
    return VXCameraResultScreen::create(host, loop(),
                                        {progress, nullptr, std::make_shared<plat::PhotoAlbum>(std::move(album))},
                                        watermark);
  }

  Host host;
  std::shared_ptr<Progress> progress = std::make_shared<Progress>();
  std::shared_ptr<Events> events = std::make_shared<Events>();

 private:
  std::shared_ptr<plat::Bundle> previousBundle_;
  std::shared_ptr<analytics::AnalyticsEvents> previousEvents_;
};

// Wider photos are shown 800 wide and scaled by 0.85; a 600x800 photo keeps its width and is
// scaled by 0.8. Each one is tilted by about −0.0524 rad.
TEST_F(ResultScreenTest, PhotoSettlesTiltedAndLeavesOnlyOnceBackToCapture) {
  const struct {
    int orientation;
    int w, h;
    double scale;
    int shownWidth;
  } cases[] = {{1, 600, 800, 0.8, 600}, {3, 1600, 1200, 0.85, 800}, {4, 800, 600, 0.85, 800}};
  for (const auto& c : cases) {
    host.calls.clear();
    host.facts.orientation = c.orientation;
    auto result = make(true);
    result->setRawImage(photo(c.w, c.h));
    // The centre is taken before the photo is shown, so the test can check that the bar comes back
    // to the same place.
    const plat::Point bottomCentre = host.bottom->center();
    result->showSharePhoto();
    EXPECT_TRUE(host.preview->isHidden());
    loop().advance(1.0);
    ASSERT_TRUE(result->photoImageView());
    EXPECT_EQ(result->photoImageView()->image()->width(), c.shownWidth) << "wider photos show at 800";
    const plat::AffineTransform t = result->photoImageView()->transform();
    // The scale is the length of the transform's first column, and the tilt is that column's
    // angle.
    EXPECT_NEAR(std::hypot(t.a, t.b), c.scale, 1e-6) << c.orientation;
    EXPECT_NEAR(std::atan2(t.b, t.a), -0.0524, 1e-6) << c.orientation;
    EXPECT_GT(host.bottom->frame().y(), 500) << "the bottom bar slid away";
    ASSERT_TRUE(result->scoreView());

    // Only the first tap starts leaving: "back to capture" is logged once, as the last call, after
    // the views are removed and the preview shows again.
    result->shareBackAction();
    result->shareBackAction();  // a second tap while leaving changes nothing
    loop().advance(1.0);
    EXPECT_FALSE(result->photoImageView());
    EXPECT_FALSE(result->frameImageView());
    EXPECT_FALSE(result->scoreView());
    EXPECT_FALSE(host.preview->isHidden());
    EXPECT_EQ(host.bottom->center(), bottomCentre);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "back to capture"), 1) << c.orientation;
    EXPECT_EQ(host.calls.back(), "back to capture");
  }
}

TEST_F(ResultScreenTest, SaveLogsByModeAndStampsTheWatermarkOnlyWhenOnAndOnce) {
  const struct {
    bool library, front, watermark;
    const char* event;
  } cases[] = {{false, false, true, "Take Photo"}, {false, true, false, "Take Photo"}, {true, false, true, "Edit Photo"}};
  for (const auto& c : cases) {
    events->names.clear();
    progress->calls.clear();
    // The filter 7 and flash "Open" in these facts come back as the strings "7" and "Open" in the
    // logged event.
    host.facts = VXCameraPhotoFacts{7, c.library, c.front, "Open", "pose-1", std::nullopt, 1};
    auto result = make(c.watermark);
    auto original = photo(400, 300);
    result->setRawImage(original);
    // Saving waits until the box has been drawn: at 0.2 s nothing is written, and by 0.4 s the
    // event is logged and the box reports finished.
    result->savePhoto();
    // The box shows as the tap lands, before the slow stamping and writing,
    // which wait until the screen has drawn it.
    EXPECT_EQ(progress->calls, std::vector<std::string>{"show Saving..."});
    EXPECT_FALSE(result->watermarkProcessed());
    EXPECT_EQ(result->rawImage(), original);
    loop().advance(0.2);
    EXPECT_FALSE(result->lastSavedPhoto()) << "written while the box was still dropping in";
    loop().advance(0.2);
    ASSERT_EQ(events->names, std::vector<std::string>{c.event});
    EXPECT_EQ(events->last["FilterColor"].asString(), "7");
    EXPECT_EQ(events->last["Pose ID"].asString(), "pose-1");
    EXPECT_FALSE(events->last["Country"].asString().empty());
    // Library photos log "Edit Photo" without CameraPosition or FlashMode; camera shots log "Take
    // Photo" with both.
    EXPECT_EQ(events->last.count("CameraPosition"), c.library ? 0u : 1u);
    if (!c.library) {
      EXPECT_EQ(events->last["CameraPosition"].asString(), c.front ? "Front" : "Back");
      EXPECT_EQ(events->last["FlashMode"].asString(), "Open");
    }
    EXPECT_EQ(progress->calls, (std::vector<std::string>{"show Saving...", "finished"}));
    ASSERT_TRUE(result->lastSavedPhoto());
    EXPECT_EQ(result->watermarkProcessed(), c.watermark);
    // When the watermark is on, the stamp goes into a new image, so rawImage changes; when it is
    // off, rawImage stays the same object.
    EXPECT_EQ(result->rawImage() != original, c.watermark) << "stamped into a new photo, or left alone";
    auto stamped = result->rawImage();
    // Sharing and saving again must reuse the image that was already stamped.
    result->shareToSocial();
    result->savePhoto();
    loop().advance(0.4);
    EXPECT_EQ(result->rawImage(), stamped) << "never stamped twice";
    // clearPhoto resets the stamped flag along with the photo, so the next photo is stamped again.
    result->clearPhoto();
    EXPECT_FALSE(result->watermarkProcessed());
    EXPECT_FALSE(result->rawImage());
  }
}

// The share copy is reduced the same way as shareSize, so 3264x2448 becomes 1365x1024. It is kept
// until clearPhoto.
TEST_F(ResultScreenTest, ShareCopyIsMadeOnceForEachPhoto) {
  auto result = make(false);
  result->setRawImage(photo(3264, 2448));
  result->shareToSocial();
  ASSERT_TRUE(result->shareImage());
  EXPECT_EQ(result->shareImage()->width(), 1365);
  EXPECT_EQ(result->shareImage()->height(), 1024);
  auto copy = result->shareImage();
  result->shareToSocial();
  EXPECT_EQ(result->shareImage(), copy) << "one reduced copy per photo";
  result->clearPhoto();
  EXPECT_FALSE(result->shareImage()) << "a new photo is never shared with the old copy";
}

// A save the file system refuses says why, in the box the tap opened
// (closable) and in the log: the album folder and the system's own reason,
// where the phone pointed to its privacy settings. The photo stays on the
// result screen. A full disk is a flush that fails as one does on a full
// disk.
TEST_F(ResultScreenTest, ARefusedSaveSaysWhyOnScreenAndInTheLog) {
  // A regular file stands where a folder is needed, so creating the album beneath it fails with
  // "Not a directory".
  const std::string blocked = env.root() + "/not-a-folder";
  ASSERT_TRUE(plat::writeFileAtomically(blocked, "x").ok());
  const struct {
    const char* name;
    std::string album;
    plat::FileSyncFunction sync;
    const char* reason;
  } cases[] = {
      {"a file where the album folder should be", blocked + "/album", nullptr, "Not a directory"},
      {"a full disk", env.root() + "/album",
       [](int) {
         // errno is set before returning −1, so the reported reason is the system's text for
         // ENOSPC.
         errno = ENOSPC;
         return -1;
       },
       "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    progress->calls.clear();
    // Only log lines written while this capture exists are checked, so each row sees only its own
    // save.
    plat::LogCapture log;
    // The previous sync function is restored before any assertion, so a failed assertion cannot
    // leave the fake in place for later rows or tests.
    const plat::FileSyncFunction previous = plat::setFileSyncFunction(c.sync);
    auto refused = make(false, c.album);
    refused->setRawImage(photo(40, 30));
    refused->savePhoto();
    loop().advance(0.4);
    plat::setFileSyncFunction(previous);
    ASSERT_FALSE(progress->calls.empty());
    EXPECT_EQ(progress->calls.back(), "update closable");
    // The message names the album folder and ends with the system's reason and a full stop.
    EXPECT_EQ(progress->lastMessage, "Couldn't save photos to " + c.album + ": " + c.reason + ".");
    EXPECT_TRUE(log.contains("VXCameraResultScreen: the photo was not saved: PhotoAlbum: ")) << c.name;
    EXPECT_TRUE(log.contains(std::string(": ") + c.reason));
    EXPECT_FALSE(refused->lastSavedPhoto());
    EXPECT_TRUE(refused->rawImage()) << "the photo stays on the result screen";
  }
}

// The program reaches its data root, and the album under it, through the
// root's descriptor; a save refused there names the album folder all the
// same as a person knows it, by its real path. The superuser meets a
// folder it may not write in only without its power over modes.
TEST_F(ResultScreenTest, ARefusedSaveNamesTheAlbumInTheDataRootByItsRealPath) {
  // As superuser, the test reruns itself without its power over modes and returns that result;
  // otherwise the 0500 mode below would not deny writing.
  if (vxtest::overridesModes()) return vxtest::runWithoutPowerOverModes();
  // After the root is held, the album path is reached through /proc/self/fd/, which the next
  // assertion checks.
  env.holdRoot();
  const plat::HeldPath folder = plat::Paths::shared().album();
  ASSERT_EQ(folder.reach().rfind("/proc/self/fd/", 0), 0u) << "reached through the held root: " << folder.reach();
  // Mode 0500 lets the owner read and enter the folder but not write in it, so the save fails with
  // "Permission denied".
  ASSERT_EQ(::chmod(folder.reach().c_str(), 0500), 0);
  auto refused = make(false, plat::PhotoAlbum(folder));
  refused->setRawImage(photo(40, 30));
  refused->savePhoto();
  loop().advance(0.4);
  // The message shows the album's canonical path under the data root, not the /proc/self/fd path
  // used to reach it.
  EXPECT_EQ(progress->lastMessage, "Couldn't save photos to " + std::filesystem::canonical(env.root()).string() +
                                       "/Pictures/Vexlo: Permission denied.");
  EXPECT_FALSE(refused->lastSavedPhoto());
}

}  // namespace result_screen_test
