#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "FlickrFakeProcess.h"
#include "ProgramRun.h"
#include "net/Base64Codec.h"
#include "platform/gfx/Image.h"
#include "platform/store/Paths.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/VXMyPackObject.h"
#include "support/InheritedSignals.h"
#include "support/TestEnvironment.h"
#include "support/net/StoreContentServer.h"

namespace {

// Plays `script` headless on a fresh data root below `home`; screenshots go
// to `out`. The store reads `contentServer` (none: the catalogue never loads);
// Flickr is `flickrHost` (none: nothing answers). `more` changes the
// environment further.
int playHeadless(const vxtest::TempDir& home, const std::string& script, const std::string& out,
                 const std::string& contentServer = "http://127.0.0.1:9",
                 const std::string& flickrHost = "http://127.0.0.1:9", const std::vector<std::string>& more = {}) {
  std::vector<std::string> environment{
      "VEXLO_HOME=" + home.path(), "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources",
      "VEXLO_SETTING_StoreContentServer=" + contentServer, "VEXLO_SETTING_FlickrApiHost=" + flickrHost,
      "VEXLO_SETTING_FlickrWebHost=" + flickrHost, "VEXLO_SETTING_FlickrServiceHost=" + flickrHost, "DISPLAY",
      "WAYLAND_DISPLAY"};
  environment.insert(environment.end(), more.begin(), more.end());
  const auto played =
      e2e::runIn(home.path(), {VX_VEXLO_PATH, "--headless", "--script", script, "--output", out}, environment);
  if (played.status != 0) std::fprintf(stderr, "%s%s", played.out.c_str(), played.err.c_str());
  return played.status;
}

// The cards the pack list reads from the data root below `home` for `productId`.
size_t cardsListedFor(const vxtest::TempDir& home, const std::string& productId) {
  auto paths = plat::Paths::setShared(std::make_shared<plat::Paths>(home.path()));
  auto defaults = plat::UserDefaults::setStandard(std::make_shared<plat::UserDefaults>(home.file("defaults")));
  size_t n = 0;
  {
    pose::VXMyPackObject list;
    if (list.localCardsArray())
      for (const auto& card : *list.localCardsArray()) n += card->productId() == productId;
  }
  plat::UserDefaults::setStandard(defaults);
  plat::Paths::setShared(paths);
  return n;
}

// Screenshots are 2 pixels a point. Places on the tall screen, in points.
const plat::Rect kBadge(238, 38, 44, 26);         // the settings' watermark badge
const plat::Rect kBadgeText(243, 43, 34, 16);     // its text, inside the white rim
const plat::Rect kSoundButton(254, 502, 60, 60);  // the settings' speaker
// The home screen's photo buttons. The store button below them is left out:
// it gains its "new" badge once the catalogue has arrived.
const plat::Rect kHomeButtons(43, 246, 235, 140);

// The pixels of `points`, row by row.
std::string pixelsOf(const plat::Image& image, const plat::Rect& points) {
  std::string out;
  for (int y = static_cast<int>(points.minY() * 2); y < static_cast<int>(points.maxY() * 2); ++y)
    for (int x = static_cast<int>(points.minX() * 2); x < static_cast<int>(points.maxX() * 2); ++x) {
      plat::RGBA8 p = image.pixelAt(x, y);
      out += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
    }
  return out;
}

// How many pixels of `points` are within 12 of `colour` in each channel.
int pixelsLike(const plat::Image& image, const plat::Rect& points, plat::RGBA8 colour) {
  int n = 0;
  for (int y = static_cast<int>(points.minY() * 2); y < static_cast<int>(points.maxY() * 2); ++y)
    for (int x = static_cast<int>(points.minX() * 2); x < static_cast<int>(points.maxX() * 2); ++x) {
      plat::RGBA8 p = image.pixelAt(x, y);
      if (std::abs(p.r - colour.r) <= 12 && std::abs(p.g - colour.g) <= 12 && std::abs(p.b - colour.b) <= 12) ++n;
    }
  return n;
}

// A program that reports, beside the URL it got, how it started: its
// blocked and ignored signals, its descriptors (listed by `ls` for the
// shell it replaced itself with) and LP_NUM_THREADS.
void writeURLHandler(const std::string& path, const std::string& report) {
  std::ofstream(path) << "#!/bin/sh\nexec /bin/sh -c 'grep -E \"^Sig(Blk|Ign):\" /proc/self/status; ls /proc/$$/fd; "
                         "echo \"LP_NUM_THREADS=${LP_NUM_THREADS-unset}\"; echo \"url: $0\"' \"$1\" >> '"
                      << report << "'\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(DemoScript, EachScreenshotShowsItsStep) {
  vxtest::TempDir home;
  vxtest::StoreContentServer content;
  e2e::FlickrFakeProcess flickr(home.file("flickr"));
  ASSERT_FALSE(flickr.address().empty()) << "the Flickr stand-in listens";
  const std::string out = home.file("shots");
  // The sign-in page goes to a URL handler program; the program sets
  // LP_NUM_THREADS for itself when it was not given.
  writeURLHandler(home.file("handler"), home.file("handler-report"));
  ASSERT_EQ(playHeadless(home, std::string(VX_SOURCE_DIR) + "/scripts/demo.script", out, content.baseUrl(),
                         flickr.address(), {"VEXLO_SETTING_URLHandlerProgram=" + home.file("handler"), "LP_NUM_THREADS"}),
            0);

  const char* names[] = {"01-home", "02-settings", "03-watermark-off", "04-sound-off",
                         "05-about", "06-settings", "07-home"};
  std::vector<std::shared_ptr<plat::Image>> shots;
  for (const char* name : names) {
    auto image = plat::Image::load(out + "/" + name + ".png");
    ASSERT_TRUE(image) << name;
    ASSERT_EQ((*image)->width(), 640) << name;
    ASSERT_EQ((*image)->height(), 1136) << name;
    shots.push_back(*image);
  }
  for (size_t i = 1; i < shots.size(); ++i)
    EXPECT_TRUE(shots[i]->rgbaBytes() != shots[i - 1]->rgbaBytes()) << names[i] << " equals " << names[i - 1];
  const auto& [home1, settings, watermarkOff, soundOff, about, settingsAgain, home2] =
      std::tie(*shots[0], *shots[1], *shots[2], *shots[3], *shots[4], *shots[5], *shots[6]);
  const plat::RGBA8 badgeRed{214, 40, 40, 255}, white{255, 255, 255, 255};
  const int badgeArea = static_cast<int>(kBadge.width() * kBadge.height() * 4);

  // Home: no badge; the same buttons when the demo comes back.
  EXPECT_LT(pixelsLike(home1, kBadge, badgeRed), badgeArea / 10);
  EXPECT_TRUE(pixelsOf(home1, kHomeButtons) == pixelsOf(home2, kHomeButtons)) << "the photo buttons changed";
  // Settings: the red badge reads "On"; switched off it reads "Off", a wider
  // word, so more of its inside turns white. Nothing else that was tapped changes.
  EXPECT_GT(pixelsLike(settings, kBadge, badgeRed), badgeArea / 2);
  EXPECT_GT(pixelsLike(watermarkOff, kBadge, badgeRed), badgeArea / 2);
  EXPECT_GT(pixelsLike(watermarkOff, kBadgeText, white), pixelsLike(settings, kBadgeText, white) + 20);
  EXPECT_TRUE(pixelsOf(settings, kSoundButton) == pixelsOf(watermarkOff, kSoundButton));
  // Sound off: the speaker changes, the badge does not.
  EXPECT_TRUE(pixelsOf(watermarkOff, kSoundButton) != pixelsOf(soundOff, kSoundButton));
  EXPECT_TRUE(pixelsOf(watermarkOff, kBadge) == pixelsOf(soundOff, kBadge));
  // About: another screen, no badge.
  EXPECT_LT(pixelsLike(about, kBadge, badgeRed), badgeArea / 10);
  // Back in the settings both switches kept their state.
  EXPECT_TRUE(pixelsOf(settingsAgain, kBadge) == pixelsOf(soundOff, kBadge));
  EXPECT_TRUE(pixelsOf(settingsAgain, kSoundButton) == pixelsOf(soundOff, kSoundButton));

  // The store road: each step shows something new; the second pack (the
  // swipe) is downloaded, recorded, and its cards are in the pack list.
  std::string previousShot = home2.rgbaBytes();
  for (const char* name : {"08-store", "09-store-pack", "10-store-downloading", "11-store-downloaded", "12-store-open"}) {
    auto image = plat::Image::load(out + "/" + name + ".png");
    ASSERT_TRUE(image) << name;
    EXPECT_TRUE((*image)->rgbaBytes() != previousShot) << name << " shows nothing new";
    previousShot = (*image)->rgbaBytes();
  }
  auto homeAgain = plat::Image::load(out + "/13-home.png");
  ASSERT_TRUE(homeAgain);
  EXPECT_TRUE(pixelsOf(**homeAgain, kHomeButtons) == pixelsOf(home2, kHomeButtons)) << "back home";
  plat::UserDefaults defaults(home.file("defaults"));
  auto records = defaults.arrayForKey("downloadProductLists");
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ((*records)[0].asDictionary().at("productId").asString(), "org.vexlo.store.couples");
  EXPECT_EQ(cardsListedFor(home, "org.vexlo.store.couples"), 3u);

  // The photo road: each step has its screenshot and the photo is in the album.
  for (const char* name : {"14-camera", "15-filters", "16-look", "17-self-timer", "18-result", "19-saving", "20-saved",
                           "28-album", "29-edit"})
    EXPECT_TRUE(plat::Image::load(out + "/" + name + ".png")) << name;
  EXPECT_TRUE(plat::Image::load(home.file("Pictures/Vexlo/IMG_0001.png"))) << "the saved photo";

  // Sharing by mail: the share panel and the composer each show something
  // new, and the message in the outbox carries the photo as a JPEG.
  auto saved = plat::Image::load(out + "/20-saved.png");
  ASSERT_TRUE(saved);
  previousShot = (*saved)->rgbaBytes();
  for (const char* name : {"21-share", "22-mail", "23-mail-sent"}) {
    auto image = plat::Image::load(out + "/" + name + ".png");
    ASSERT_TRUE(image) << name;
    EXPECT_TRUE((*image)->rgbaBytes() != previousShot) << name << " shows nothing new";
    previousShot = (*image)->rgbaBytes();
  }
  std::vector<std::string> outbox;
  for (const auto& entry : std::filesystem::directory_iterator(home.file("Outbox"))) outbox.push_back(entry.path());
  ASSERT_EQ(outbox.size(), 1u) << "one message sent";
  std::ifstream in(outbox[0], std::ios::binary);
  const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t part = message.find("Content-Type: image/jpeg; name=\"Vexlo.jpg\"");
  ASSERT_NE(part, std::string::npos) << "a JPEG attachment";
  const size_t data = message.find("\r\n\r\n", part);
  ASSERT_NE(data, std::string::npos);
  const size_t end = message.find("\r\n--", data);
  std::string base64;
  for (char c : message.substr(data + 4, end - data - 4))
    if (c != '\r' && c != '\n') base64 += c;
  auto bytes = net::Base64Codec::decodeString(base64);
  ASSERT_TRUE(bytes);
  auto attached = plat::Image::decode(std::string(bytes->begin(), bytes->end()));
  EXPECT_TRUE(attached) << "the attachment decodes";
  EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 3), "\xFF\xD8\xFF") << "as a JPEG";

  // Sharing to Flickr: the sign-in came back through the callback URL, the
  // upload shows the progress box, then its finished mark, then the box is
  // gone; the stand-in received the photo as a JPEG of the photo's size.
  std::string before;
  for (const char* name : {"24-flickr-sign-in", "25-flickr-uploading", "26-flickr-done", "27-flickr-closed"}) {
    auto image = plat::Image::load(out + "/" + name + ".png");
    ASSERT_TRUE(image) << name;
    EXPECT_TRUE((*image)->rgbaBytes() != before) << name << " shows nothing new";
    before = (*image)->rgbaBytes();
  }
  std::ifstream photoFile(home.file("flickr/photo-1.jpg"), std::ios::binary);
  const std::string uploaded((std::istreambuf_iterator<char>(photoFile)), std::istreambuf_iterator<char>());
  ASSERT_GT(uploaded.size(), 3u) << "Flickr received the photo";
  EXPECT_EQ(uploaded.substr(0, 3), "\xFF\xD8\xFF");
  auto received = plat::Image::decode(uploaded);
  ASSERT_TRUE(received) << "the upload decodes";
  if (attached) {
    EXPECT_EQ((*received)->width(), (*attached)->width());
    EXPECT_EQ((*received)->height(), (*attached)->height());
  }
  EXPECT_FALSE(std::filesystem::exists(home.file("flickr/photo-2.jpg"))) << "one upload";

  // The handler got the sign-in page and started clean: no signal blocked
  // or ignored, descriptors 0, 1 and 2 only, the environment the program
  // was started with.
  const std::string report = e2e::fileText(home.file("handler-report"));
  EXPECT_EQ(vxtest::reportedSignals(report), "blocked ignored") << report;
  EXPECT_NE(report.find("\n0\n1\n2\nLP_NUM_THREADS=unset\nurl: " + flickr.address()), std::string::npos) << report;
}

TEST(DemoScript, TheSameTiltScriptGivesTheSameScreenshots) {
  // The mascot's eyes follow the tilt; on the script's clock each run sees
  // every sample at the same moment.
  vxtest::TempDir scripts;
  const std::string script = scripts.file("tilt.script");
  std::ofstream(script) << "wait 1.0\ntilt 0.8 -0.5 -0.3\nwait 0.25\nscreenshot t1\n"
                           "tilt -0.7 0.6 -0.4\nwait 0.05\nscreenshot t2\ntilt 0.2 0.9 -0.1\nwait 0.4\n"
                           "screenshot t3\n";
  std::vector<std::string> runs[2];
  for (auto& shots : runs) {
    vxtest::TempDir home;
    ASSERT_EQ(playHeadless(home, script, home.file("shots")), 0);
    for (const char* name : {"t1", "t2", "t3"}) {
      auto image = plat::Image::load(home.file("shots") + "/" + name + ".png");
      ASSERT_TRUE(image) << name;
      shots.push_back((*image)->rgbaBytes());
    }
  }
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(runs[0][i] == runs[1][i]) << "screenshot t" << i + 1 << " differs";
  EXPECT_TRUE(runs[0][0] != runs[0][2]) << "the tilt moves the eyes";
}

}  // namespace
