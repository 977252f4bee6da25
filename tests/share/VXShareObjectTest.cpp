/*
 * Tests for VXShareObject's share tiles and the files it writes. Each test sets the settings that
 * the roads read, such as openable URL schemes and whether a mail account exists, gives the share
 * object a photo, and calls shareToSocial with a tile index. It then checks every outward trace of
 * that call: URLs the application opened, pasteboard images, mail written to the outbox, copies
 * left in the hand-over folder, alerts on the window and the logged share target. The last tests
 * check the private upload file on its own, and the square image that Instagram gets.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ShareFixture.h"
#include "kit/VXCustomAlterView.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/PropertyList.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/Pasteboard.h"
#include "support/OtherUser.h"

namespace {

namespace fs = std::filesystem;

// Returns no paths when the folder is missing. Sorting gives a stable order, which the index
// lookups on the hand-over copy and its record rely on.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> out;
  if (!fs::is_directory(folder)) return out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Keeps only the permission bits. A path that cannot be stat'ed reads as 0, so a missing file
// never passes as 0600.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// SetUp empties the general pasteboard so that images from an earlier test never count toward this
// one's pasteboard checks.
class VXShareObjectTest : public sharetest::ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    plat::Pasteboard::general().setImages({});
  }
  // The pose id and clip bounds hold a space, '&', '=' and commas on purpose, so the companion URL
  // below shows them percent-encoded.
  void givePhoto() {
    shareObject->setShareImage(photo(40, 30));
    shareObject->setPoseId("pose 01&x=1");
    shareObject->setPgpPath(std::string(VX_SOURCE_DIR) + "/resources/packs/everyday/pose01.pgp");
    shareObject->setClipBounds("5,0,30,30");
  }
  // Presses "Send" on the mail composer the road presented, if any.
  void sendPresentedMail() {
    // The cast yields null both when nothing is presented and when a non-mail view is on top;
    // roads that present no composer pass through untouched.
    auto* mail = dynamic_cast<plat::MailComposeViewController*>(top->presentedViewController().get());
    if (!mail) return;
    mail->send();
    // Advancing the loop lets the work queued by send run before the outbox and dismissal are
    // checked.
    loop().advance(1);
  }
  const std::vector<std::string>& openedURLs() { return plat::Application::shared().openedURLs(); }
};

struct RoadCase {
  const char* name;
  // The tile index; it also indexes words below to give the expected logged target.
  int32_t index;
  // A comma-separated list, as in the later tests' settings; an empty string means no app can be
  // opened.
  const char* schemes;  // "OpenableURLSchemes"
  bool mailAccount;
  std::vector<std::string> urls;  // opened, in order
  size_t pasteboardImages;
  bool outboxJpeg;
  // An empty string differs from nullopt: something is handed over, but its record's UTI is empty.
  std::optional<std::string> handOverUti;  // none: nothing handed over
  // Only the first character is tested, so any non-empty text means an alert is expected.
  const char* alert;                       // "" for none
};

TEST_F(VXShareObjectTest, EachLocalRoadReachesItsOutcomeAndLogsItsTarget) {
  const std::string appPage = "https://apps.example.com/app/vexlo?id=1&x";
  const std::string companionPage = "https://apps.example.com/app/gleamrix";
  const RoadCase cases[] = {
      {"companion app", 0, "gleamrix", true,
       {"gleamrix://share?poseId=pose%2001%26x%3D1&clipBound=5%2C0%2C30%2C30"}, 2, false, std::nullopt, ""},
      {"companion app not installed", 0, "", true, {companionPage}, 0, false, std::nullopt, ""},
      {"facebook app", 1, "fb", true, {"fb://publish/profile/me"}, 0, false, std::nullopt, ""},
      {"facebook nowhere", 1, "twitter", true, {}, 0, false, std::nullopt, "Facebook account not found."},
      {"twitter app", 2, "twitter", true,
       {"twitter://post?message=https%3A%2F%2Fapps.example.com%2Fapp%2Fvexlo%3Fid%3D1%26x"}, 0, false, std::nullopt, ""},
      {"twitter nowhere", 2, "fb", true, {}, 0, false, std::nullopt, "Twitter account not found."},
      {"dropbox, not wired in", 3, "", true, {}, 0, false, std::nullopt, ""},
      {"instagram", 4, "instagram", true, {}, 0, false, std::string("com.instagram.exclusivegram"), ""},
      {"instagram not installed", 4, "", true, {}, 0, false, std::nullopt, "Instagram is not installed."},
      {"flickr, not wired in", 5, "", true, {}, 0, false, std::nullopt, ""},
      {"tumblr, not wired in", 6, "", true, {}, 0, false, std::nullopt, ""},
      {"mail", 7, "", true, {}, 0, true, std::nullopt, ""},
      {"mail without an account", 7, "", false, {}, 0, false, std::nullopt, "Please set up a mail account."},
      {"other apps", 8, "", true, {}, 0, false, std::string(""), ""},
  };
  const char* words[] = {"Gleamrix", "Facebook", "Twitter", "Dropbox", "Instagram",
                         "Flickr",   "Tumblr",   "Email",   "Other"};
  // Every case starts from scratch. The outbox and hand-over folders are removed, a new
  // Application starts with no opened URLs, and the pasteboard, events and settings are reset, so
  // no case sees another's leftovers.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::removeTree(plat::MailComposeViewController::outboxFolder());
    plat::removeTree(plat::DocumentInteractionController::handOverFolder());
    plat::Application::setShared(std::make_shared<plat::Application>());
    plat::Application::shared().setKeyWindow(window.get());
    plat::Pasteboard::general().setImages({});
    events->events.clear();
    setSettings({{"OpenableURLSchemes", c.schemes},
                 {"MailAccountSetUp", c.mailAccount ? "YES" : "NO"},
                 {"AppStorePageURL", appPage},
                 {"CompanionAppStoreURL", companionPage}});
    givePhoto();

    shareObject->shareToSocial(c.index);
    sendPresentedMail();

    // The target is logged even on roads that end in an alert, such as "facebook nowhere".
    EXPECT_EQ(events->sharedTo(), std::vector<std::string>{words[c.index]});
    EXPECT_EQ(openedURLs(), c.urls);
    EXPECT_EQ(plat::Pasteboard::general().images().size(), c.pasteboardImages);
    const auto outbox = filesIn(plat::MailComposeViewController::outboxFolder());
    if (c.outboxJpeg) {
      ASSERT_EQ(outbox.size(), 1u);
      const std::string message = *plat::readFile(outbox[0]);
      EXPECT_NE(message.find("Subject: Vexlo\r\n"), std::string::npos);
      const size_t part = message.find("Content-Type: image/jpeg; name=\"Vexlo.jpg\"");
      ASSERT_NE(part, std::string::npos);
      // The JPEG body follows the blank line after its part header; its first four encoded
      // characters are compared.
      EXPECT_EQ(message.substr(message.find("\r\n\r\n", part) + 4, 4), "/9j/") << "JPEG data";
      EXPECT_EQ(top->presentedViewController(), nullptr) << "the composer is dismissed";
    } else {
      EXPECT_TRUE(outbox.empty());
    }
    const auto handedOver = filesIn(plat::DocumentInteractionController::handOverFolder());
    if (c.handOverUti) {
      ASSERT_EQ(handedOver.size(), 2u) << "the copy and its record";
      // The sorted first entry is the copy; its first three bytes are checked, and it must be
      // private to the owner.
      EXPECT_EQ(plat::readFile(handedOver[0])->substr(0, 3), "\xFF\xD8\xFF");
      EXPECT_EQ(modeOf(handedOver[0]), 0600u);
      auto record = plat::readPropertyListFile(handedOver[1]);
      ASSERT_TRUE(record);
      const auto& fields = record->asDictionary();
      EXPECT_EQ(fields.at("UTI").asString(), *c.handOverUti);
      if (c.index == 4) {
        EXPECT_EQ(fields.at("annotation").asDictionary().at("InstagramCaption").asString(), "Vexlo");
      }
    } else {
      EXPECT_TRUE(handedOver.empty());
    }
    // A case with an alert looks for its exact text; one without needs no alert at all.
    if (*c.alert) {
      EXPECT_TRUE(windowShows(c.alert));
    } else {
      EXPECT_FALSE(alertShown());
    }
    EXPECT_TRUE(filesIn(plat::Paths::shared().temporary()).empty()) << "no temporary file is left";
    // Advancing 5 lets a shown alert close, so alertShown does not carry into the next case.
    loop().advance(5);  // alerts close by themselves
  }
}

TEST_F(VXShareObjectTest, TheCompanionAppGetsThePhotoAndThePoseThumbnailOnThePasteboard) {
  setSettings({{"OpenableURLSchemes", "gleamrix"}});
  givePhoto();
  shareObject->shareToSocial(0);
  const auto images = plat::Pasteboard::general().images();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->width(), 40);
  // The second image is the pose thumbnail, checked as a 320 by 320 square.
  EXPECT_EQ(images[1]->width(), 320) << "160 points at the screen's scale";
  EXPECT_EQ(images[1]->height(), 320);
}

TEST_F(VXShareObjectTest, WithoutAPhotoNoRoadDoesAnything) {
  setSettings({{"OpenableURLSchemes", "gleamrix,fb,twitter,instagram"}});
  shareObject->setPoseId("p");
  shareObject->setClipBounds("0,0,1,1");
  // Tiles 0 to 8 are all the tiles; with no photo each still logs its choice, for 9 events in all.
  for (int32_t index = 0; index < 9; ++index) {
    SCOPED_TRACE(index);
    shareObject->shareToSocial(index);
    EXPECT_EQ(top->presentedViewController(), nullptr);
  }
  EXPECT_EQ(events->sharedTo().size(), 9u) << "the choice is still logged";
  EXPECT_TRUE(openedURLs().empty());
  EXPECT_EQ(plat::Pasteboard::general().numberOfItems(), 0u);
  EXPECT_TRUE(filesIn(plat::DocumentInteractionController::handOverFolder()).empty());
  EXPECT_TRUE(filesIn(plat::MailComposeViewController::outboxFolder()).empty());
  EXPECT_FALSE(alertShown());
}

TEST_F(VXShareObjectTest, AnIndexOutsideTheTilesLogsNothingAndStartsNoRoad) {
  setSettings({{"OpenableURLSchemes", "gleamrix,fb,twitter,instagram"}});
  givePhoto();
  // The extremes of int32_t are included as well as the neighbours -1 and 9; none may log an event
  // or start a road.
  for (int32_t index : {-1, 9, INT_MAX, INT_MIN}) shareObject->shareToSocial(index);
  EXPECT_TRUE(events->events.empty());
  EXPECT_TRUE(openedURLs().empty());
  EXPECT_EQ(top->presentedViewController(), nullptr);
}

TEST_F(VXShareObjectTest, TheUploadFileIsPrivateAndReplacesAnEarlierOne) {
  shareObject->setShareImage(photo(20, 10));
  // The file goes to a fixed name in the temporary folder. The second call below overwrites that
  // same path, which is why reading it back gives width 30.
  auto first = shareObject->createUploadFile();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, plat::Paths::shared().temporary() + "/Vexlo.jpg");
  EXPECT_EQ(modeOf(*first), 0600u);
  shareObject->setShareImage(photo(30, 10));
  ASSERT_TRUE(shareObject->createUploadFile());
  EXPECT_EQ((*plat::Image::load(*first))->width(), 30);
  shareObject->deleteUploadImageFile();
  EXPECT_FALSE(plat::fileExists(*first));

  shareObject->setShareImage(nullptr);
  // With no image the optional comes back empty.
  EXPECT_FALSE(shareObject->createUploadFile()) << "no photo, no file";
}

TEST_F(VXShareObjectTest, AHandOverThatCannotStartTellsWhyAndLeavesNothing) {
  setSettings({{"OpenableURLSchemes", "instagram"}});
  givePhoto();
  // The upload file's place is taken by a folder: it cannot be written.
  ASSERT_TRUE(plat::makeDirectories(plat::Paths::shared().temporary() + "/Vexlo.jpg/x"));
  shareObject->shareToSocial(8);
  EXPECT_TRUE(filesIn(plat::DocumentInteractionController::handOverFolder()).empty());
  EXPECT_EQ(shareObject->documentController(), nullptr);
  EXPECT_TRUE(alertShown()) << "an alert says why";
  loop().advance(5);

  // The hand-over folder cannot be made: Instagram's file is removed again.
  ASSERT_TRUE(plat::writeFileAtomically(plat::DocumentInteractionController::handOverFolder(), "a file").ok());
  shareObject->shareToSocial(4);
  EXPECT_FALSE(plat::fileExists(plat::Paths::shared().temporary() + "/gleamrix.igo"));
  EXPECT_TRUE(windowShows("The hand-over folder could not be made."));
}

TEST_F(VXShareObjectTest, AMailThatCouldNotBeWrittenIsReportedNotTakenAsSent) {
  givePhoto();
  // A file occupies the outbox folder's path, so writing the mail fails after send.
  ASSERT_TRUE(plat::writeFileAtomically(plat::MailComposeViewController::outboxFolder(), "a file").ok());
  shareObject->shareToSocial(7);
  sendPresentedMail();
  EXPECT_EQ(top->presentedViewController(), nullptr) << "the composer goes whatever the result";
  EXPECT_TRUE(windowShows("The outbox folder could not be made."));
}

// The program reaches its data root through the root's descriptor; a road
// that cannot write in the root's HandOver/ or Outbox/ names the folder in
// its alert all the same as a person knows it, by its real path. The
// superuser meets a folder it may not write in only without its power over
// modes.
TEST_F(VXShareObjectTest, AnAlertNamesAFolderOfTheDataRootByItsRealPath) {
  // With power over modes the 0500 folders below would still be writable, so the test reruns
  // without that power.
  if (vxtest::overridesModes()) return vxtest::runWithoutPowerOverModes();
  env.holdRoot();
  // The canonical path is what a person knows; the alert must show it rather than the
  // /proc/self/fd form that 668 asserts the program uses.
  const std::string real = fs::canonical(env.root()).string();
  setSettings({{"MailAccountSetUp", "YES"}});
  givePhoto();
  const struct {
    const char* road;
    int32_t index;
    std::string folder;
  } cases[] = {
      {"Other", 8, plat::DocumentInteractionController::handOverFolder()},
      {"Email", 7, plat::MailComposeViewController::outboxFolder()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.road);
    ASSERT_EQ(c.folder.rfind("/proc/self/fd/", 0), 0u) << "reached through the held root: " << c.folder;
    ASSERT_TRUE(plat::makeDirectories(c.folder));
    // Mode 0500 leaves read and search but no write, so the road's write fails with "Permission
    // denied".
    ASSERT_EQ(::chmod(c.folder.c_str(), 0500), 0);
    // The last component with its leading slash, e.g. "/HandOver"; the alert is found by that text
    // followed by "/".
    const std::string name = c.folder.substr(c.folder.rfind('/'));
    shareObject->shareToSocial(c.index);
    sendPresentedMail();
    const std::string alert = windowTextWith(name + "/");
    EXPECT_NE(alert.find(real + name + "/"), std::string::npos) << alert;
    EXPECT_NE(alert.find("Permission denied"), std::string::npos) << alert;
    EXPECT_EQ(alert.find("/proc/self/fd"), std::string::npos) << alert;
    loop().advance(5);  // alerts close by themselves
  }
}

struct SquareCase {
  int w, h;
  double cropX;      // where the square starts in the photo
  bool marked;
  bool waterMarkOff;
};

TEST_F(VXShareObjectTest, InstagramGetsTheTopOrMiddleSquareMarkedInItsCorner) {
  // Portrait 600x800 takes the top square (cropX 0). Landscape 800x600 takes the middle,
  // (800-600)/2 = 100. A square photo is unchanged, and waterMarkOff leaves the portrait unmarked.
  const SquareCase cases[] = {
      {600, 800, 0, true, false},  {800, 600, 100, true, false}, {700, 700, 0, false, false},
      {600, 800, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.waterMarkOff ? " mark off" : ""));
    plat::UserDefaults::standard().setBool(c.waterMarkOff, "waterMarkOff");
    // A photo whose columns and rows tell where a pixel came from.
    auto source = plat::Image::create(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        source->setPixel(x, y, {static_cast<uint8_t>(x / 4), static_cast<uint8_t>(y / 4), 0, 255});
    auto square = share::VXShareObject::instagramImage(source);
    const int side = std::min(c.w, c.h);
    ASSERT_EQ(square->width(), side);
    ASSERT_EQ(square->height(), side);
    if (c.w == c.h) {
      // The comparison is of pointers: the very same image object comes back.
      EXPECT_EQ(square, source) << "a square photo is handed over unchanged";
      continue;
    }
    // Away from the mark the square is the photo's own pixels.
    const plat::RGBA8 topLeft = square->pixelAt(10, 10);
    // For the landscape case, (100+10)/4 = 27 is the red of source column 110.
    EXPECT_EQ(topLeft.r, static_cast<uint8_t>((c.cropX + 10) / 4));
    EXPECT_EQ(topLeft.g, 10 / 4);
    // The mark: 150 wide (a quarter of 600), its right edge at 98 %.
    const int markLeft = 438;
    int changedInMark = 0, changedLeftOfIt = 0;
    const int y = side - 20;
    for (int x = markLeft; x < markLeft + 150; ++x)
      changedInMark += square->pixelAt(x, y).r != static_cast<uint8_t>((c.cropX + x) / 4);
    for (int x = markLeft - 40; x < markLeft - 2; ++x)
      changedLeftOfIt += square->pixelAt(x, y).r != static_cast<uint8_t>((c.cropX + x) / 4);
    // More than 20 changed pixels counts as a mark, so mark pixels that happen to match the photo
    // do not matter. Columns 398 to 435, left of the mark, must be untouched.
    EXPECT_EQ(changedInMark > 20, c.marked);
    EXPECT_EQ(changedLeftOfIt, 0);
  }
}

}  // namespace
