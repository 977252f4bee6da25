// The program in a window under Xvfb, reaching the desktop's programs as a
// person's desktop would: recording stand-ins for xdg-open and xdg-email
// come first on PATH, the Flickr stand-in answers the sign-in and upload,
// and the test's "browser" hands the sign-in callback back with
// `vexlo URL`, as the desktop entry makes a browser do.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ExitChecks.h"
#include "FlickrFakeProcess.h"
#include "ProgramRun.h"
#include "XWindowDriver.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "support/DesktopStandIns.h"
#include "support/TestEnvironment.h"
#include "support/Xvfb.h"

namespace {

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') names.push_back(folder + "/" + e->d_name);
    closedir(dir);
  }
  return names;
}

std::string queryValue(const std::string& url, const std::string& name) {
  const size_t at = url.find(name + "=");
  if (at == std::string::npos) return "";
  const size_t start = at + name.size() + 1;
  return url.substr(start, url.find('&', start) - start);
}

// Screenshots for a look, when VX_KEEP_SCREENSHOTS names a folder.
void keep(e2e::XWindowDriver& window, const std::string& name) {
  const char* folder = std::getenv("VX_KEEP_SCREENSHOTS");
  if (!folder) return;
  if (auto shot = window.screenshot()) (void)shot->savePNG(std::string(folder) + "/" + name + ".png");
}

// Places on the phone's screen, in points.
const plat::Point kTakePhoto{160, 281}, kTips{160, 284}, kShutter{162, 524}, kShare{283, 532};
const plat::Point kFlickrTile{255, 393}, kEmailTile{155, 493}, kOtherTile{255, 493}, kSend{240, 92};

TEST(DesktopRoad, SharesReachTheDesktopsProgramsAndTheSignInComesBack) {
  vxtest::Xvfb x;
  if (!x.running()) GTEST_SKIP() << "Xvfb is not installed";
  vxtest::TempDir home, browser;
  vxtest::DesktopStandIns desktop;
  e2e::FlickrFakeProcess flickr(home.file("flickr"));
  ASSERT_FALSE(flickr.address().empty()) << "the Flickr stand-in listens";
  const char* path = std::getenv("PATH");
  const std::vector<std::string> environment{
      "DISPLAY=" + x.display(), "WAYLAND_DISPLAY", "PATH=" + desktop.folder() + ":" + (path ? path : "/usr/bin:/bin"),
      "VEXLO_HOME=" + home.file("data"), "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources",
      "VEXLO_ALBUM", "VEXLO_AUDIO=off", "SDL_AUDIODRIVER=dummy",
      "VEXLO_SETTING_CameraImage=" + vxtest::testDataPath("astronaut.png"),
      "VEXLO_SETTING_StoreContentServer=http://127.0.0.1:9", "VEXLO_SETTING_FlickrApiHost=" + flickr.address(),
      "VEXLO_SETTING_FlickrWebHost=" + flickr.address(), "VEXLO_SETTING_FlickrServiceHost=" + flickr.address(),
      "VEXLO_SETTING_DropboxAppKey", "VEXLO_SETTING_URLHandlerProgram"};
  e2e::StartedProgram vexlo(home.path(), {VX_VEXLO_PATH}, environment);
  ASSERT_TRUE(vexlo.started());
  e2e::XWindowDriver window(x.display());
  ASSERT_TRUE(window.connected());
  ASSERT_TRUE(window.waitForWindow("Vexlo", 60)) << vexlo.finish(0).err;
  // The window stays black until its first frame.
  ASSERT_TRUE(e2e::waitFor(
      [&] {
        const plat::RGBA8 c = window.colourAt(kTakePhoto);
        return c.r + c.g + c.b > 60;
      },
      90, 100))
      << "the home screen shows";
  window.waitForStill(20);
  keep(window, "01-home");

  // Take Photo; the first-run tips tapped away: the first page's cards
  // have gold arrows, the second shades all but the shutter. The shutter
  // (red) then takes the photo and gives way to the result.
  auto red = [&](plat::Point p) {
    const plat::RGBA8 c = window.colourAt(p);
    return c.r > 180 && c.g < 120 && c.b < 120;
  };
  auto tipsShow = [&] {
    for (double x = 80; x <= 115; x += 5) {
      const plat::RGBA8 c = window.colourAt({x, 134});
      if (c.r > 200 && c.g > 150 && c.b < 100) return true;
    }
    const plat::RGBA8 c = window.colourAt({160, 300});
    return c.r < 70 && c.b > c.r + 30;
  };
  window.click(kTakePhoto);
  if (!e2e::waitFor(tipsShow, 60, 100)) keep(window, "02-no-tips");
  ASSERT_TRUE(tipsShow()) << "the tips show";
  // Each page of tips goes with a tap, the next coming in after the last
  // has gone; the shutter shows red once the screen settles with none.
  for (int i = 0; i < 10; ++i) {
    window.waitForStill(20, 1.5);
    if (red(kShutter) && !tipsShow()) break;
    window.click(kTips);
  }
  keep(window, "02-camera");
  ASSERT_TRUE(red(kShutter)) << "the tips went";
  window.click(kShutter);
  ASSERT_TRUE(e2e::waitFor([&] { return !red(kShutter); }, 90, 100)) << "the result shows";
  window.waitForStill(60);
  keep(window, "03-result");

  // The share panel is up once its Email tile shows its green.
  auto tileShows = [&](plat::Point p) {
    const plat::RGBA8 c = window.colourAt(p);
    return c.g > c.r + 50 && c.g > c.b + 20;
  };

  // Email: the composer, then Send hands the message with the photo
  // attached to the mail program.
  window.click(kShare);
  ASSERT_TRUE(e2e::waitFor([&] { return tileShows(kEmailTile); }, 30, 100)) << "the share panel shows";
  window.waitForStill(20, 1.5);
  window.click(kEmailTile);
  window.waitForStill(20);
  keep(window, "04-mail");
  window.click(kSend);
  ASSERT_TRUE(desktop.waitForCalls("xdg-email", 1, 30));
  const auto mail = desktop.calls("xdg-email")[0];
  std::string attachment;
  for (size_t i = 0; i + 1 < mail.size(); ++i)
    if (mail[i] == "--attach") attachment = mail[i + 1];
  ASSERT_FALSE(attachment.empty());
  auto photo = plat::readFile(attachment);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->substr(0, 3), "\xFF\xD8\xFF") << "a JPEG";
  EXPECT_TRUE(filesIn(home.file("data/Outbox")).empty());
  window.waitForStill(20);

  // Flickr: no account yet, so the sign-in page opens in the browser.
  window.click(kShare);
  ASSERT_TRUE(e2e::waitFor([&] { return tileShows(kEmailTile); }, 30, 100)) << "the share panel shows";
  window.waitForStill(20, 1.5);
  window.click(kFlickrTile);
  ASSERT_TRUE(desktop.waitForCalls("xdg-open", 1, 60));
  const std::string signIn = desktop.calls("xdg-open")[0].at(0);
  EXPECT_EQ(signIn.rfind(flickr.address(), 0), 0u) << signIn;
  const std::string token = queryValue(signIn, "oauth_token");
  ASSERT_FALSE(token.empty()) << signIn;
  keep(window, "05-flickr-sign-in");
  // The person signs in; the browser opens the callback, which the desktop
  // hands to `vexlo URL`: it reaches the running program and exits at once.
  const auto callback = e2e::runIn(browser.path(), {VX_VEXLO_PATH, "vivoruvi://auth?oauth_token=" + token + "&oauth_verifier=DEMOVER"},
                                   environment);
  EXPECT_EQ(callback.status, 0) << callback.err;
  ASSERT_TRUE(e2e::waitFor([&] { return !filesIn(home.file("flickr")).empty(); }, 90, 100)) << "the photo reached Flickr";
  // The stand-in answers the upload 1.5 s late; the box then shows its
  // finished mark and closes by itself 2 s later.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  keep(window, "06-flickr-done");
  std::this_thread::sleep_for(std::chrono::seconds(4));
  window.waitForStill(20);

  // Other: the handed-over photo opens in the desktop's program for it.
  window.click(kShare);
  ASSERT_TRUE(e2e::waitFor([&] { return tileShows(kEmailTile); }, 30, 100)) << "the share panel shows";
  window.waitForStill(20, 1.5);
  window.click(kOtherTile);
  ASSERT_TRUE(desktop.waitForCalls("xdg-open", 2, 30));
  const std::string handedOver = desktop.calls("xdg-open")[1].at(0);
  EXPECT_EQ(handedOver.rfind(home.file("data/HandOver/"), 0), 0u) << handedOver;
  EXPECT_TRUE(plat::fileExists(handedOver));

  // A URL of another scheme is refused, and nothing reaches the program.
  const auto foreign = e2e::runIn(browser.path(), {VX_VEXLO_PATH, "https://example.com/"}, environment);
  EXPECT_EQ(foreign.status, 2);
  EXPECT_NE(foreign.err.find("not opening https://example.com/"), std::string::npos) << foreign.err;

  // A second start on the same data root opens no window of its own: it
  // brings this one back (taken off the screen here) and is done.
  window.minimise();
  e2e::StartedProgram again(browser.path(), {VX_VEXLO_PATH}, environment);
  const auto second = again.finish(60);
  EXPECT_FALSE(second.hung) << "the second start ended by itself";
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(window.waitForWindow("Vexlo", 30)) << "the window shows again";
  window.waitForStill(20);
  keep(window, "07-shown-again");

  window.close();
  const auto ended = vexlo.finish(60);
  EXPECT_EQ(ended.status, 0) << ended.err;
  e2e::expectNothingLeftRunning(home.file("data"));
}

}  // namespace
