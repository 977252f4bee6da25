/*
 * Exercises the shell screens (home, settings and about) on a 320-point-wide screen. It covers the
 * frames at the 480 and 568 heights, the store badge, the watermark and sound switches and what
 * they write to the defaults file, going back with release of popped screens, the about text, and
 * the recommendation mail. The fixture registers a RecordingMusic as the shared app-delegate
 * services, and a screen router built on it, before any test body runs. On destruction it removes
 * both and restores a 320×568 screen at scale 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BuiltBundle.h"
#include "app/VXAboutViewController.h"
#include "app/VXAppScreenRouter.h"
#include "kit/VXBundleImage.h"
#include "app/VXHomeVexlo.h"
#include "app/VXMainPageViewController.h"
#include "app/VXSettingViewController.h"
#include "kit/VXAppDelegateServices.h"
#include "kit/VXBorderButton.h"
#include "kit/VXZoomButton.h"
#include "platform/store/Paths.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "store/VXStoreButton.h"
#include "support/DesktopStandIns.h"
#include "support/TestEnvironment.h"

namespace {

class RecordingMusic final : public kit::VXAppDelegateServices {
 public:
  // Calls are kept in order, so the sound test can tell pause-then-play from play-then-pause.
  std::vector<std::string> calls;
  void playMusic() override { calls.push_back("play"); }
  void pauseMusic() override { calls.push_back("pause"); }
  plat::NavigationController* navigationController() const override { return nav; }
  // The pointer does not own the controller: tests set it to nav.get() and clear it to nullptr
  // before their navigation controller is released.
  plat::NavigationController* nav = nullptr;
};

class ShellScreensTest : public vxtest::VexloTest {
 protected:
  ShellScreensTest() {
    kit::VXAppDelegateServices::setShared(&music);
    // Both shared registrations point at fixture members and must be cleared in the destructor
    // before those members are destroyed.
    kit::VXScreenRouter::setShared(&router);
  }
  ~ShellScreensTest() override {
    kit::VXScreenRouter::setShared(nullptr);
    kit::VXAppDelegateServices::setShared(nullptr);
    // Several tests change the main screen size, and screens built later read it, so the default
    // is restored here.
    plat::Screen::main().setSize({320, 568}, 2);
  }
  apptest::BuiltBundle bundle;
  RecordingMusic music;
  // The router takes a reference to music, so it is declared after music and is built after it.
  app::VXAppScreenRouter router{music};
};

TEST_F(ShellScreensTest, HomeLayoutOnBothScreenHeights) {
  struct Case {
    // For each height the values are the mascot's top, the y of each of the three buttons, and the
    // buttons' height. At 568 the buttons sit at 246, 326 and 406 (80 apart, 70 high); at 480 they
    // sit at 199, 271 and 343 (72 apart, 64 high).
    double height, mascotTop, y0, y1, y2, buttonHeight;
  } cases[] = {{480, 8, 199, 271, 343, 64}, {568, 35, 246, 326, 406, 70}};
  for (const auto& c : cases) {
    plat::Screen::main().setSize({320, c.height}, 2);
    auto home = std::make_shared<app::VXMainPageViewController>(app::VXAppServices::unwired());
    auto& root = *home->view();
    EXPECT_EQ(root.bounds().height(), c.height);
    // Only the mascot's top changes with the height (8 or 35); its size stays 305×185.
    EXPECT_EQ(home->vexloView()->frame(), plat::Rect(9, c.mascotTop, 305, 185)) << c.height;
    EXPECT_EQ(home->vexloView()->layer().anchorPoint(), (plat::Point{0.5, 0.7}));
    // The settings button is 66 points above the bottom: at 568 it sits at y 502, leaving 6 points
    // under the 60-point button.
    EXPECT_EQ(home->settingBt()->frame(), plat::Rect(6, c.height - 66, 60, 60));
    EXPECT_EQ(home->camerabt()->frame(), plat::Rect(43, c.y0, 235, c.buttonHeight));
    EXPECT_EQ(home->photobt()->frame(), plat::Rect(43, c.y1, 235, c.buttonHeight));
    EXPECT_EQ(home->marketbt()->frame(), plat::Rect(43, c.y2, 235, c.buttonHeight));
    EXPECT_EQ(home->camerabt()->title().value_or(""), "Take Photo");
    EXPECT_EQ(home->photobt()->title().value_or(""), "Choose a Photo");
    EXPECT_EQ(home->marketbt()->title().value_or(""), "Store");
    // The last subview is drawn in front, so this checks that the mascot is above the buttons.
    EXPECT_EQ(root.subviews().back().get(), home->vexloView().get());  // the mascot in front
    home->vexloView()->stopAnimation();
  }
}

TEST_F(ShellScreensTest, StoreButtonBadgeFollowsTheCatalogueAndPulsesOnlyOnTop) {
  auto home = std::make_shared<app::VXMainPageViewController>(app::VXAppServices::unwired());
  auto nav = std::make_shared<plat::NavigationController>(home);
  music.nav = nav.get();
  // The helper is true only when the badge view exists and its layer carries the pulse animation
  // under kBadgePulseKey.
  auto pulse = [&] {
    const auto& badge = home->marketbt()->newImageViewIfMade();
    return badge && badge->layer().animationForKey(store::VXStoreButton::kBadgePulseKey) != nullptr;
  };
  // A mark that arrives before the view is kept for its button.
  home->showStoreNewMark(true);
  (void)home->view();
  // A mark set before the view was loaded still produces the badge once the view is loaded, but
  // that badge does not pulse.
  ASSERT_TRUE(home->marketbt()->newImageViewIfMade());
  EXPECT_FALSE(pulse());
  home->showStoreNewMark(false);
  // Turning the mark off removes the badge view instead of only hiding it.
  EXPECT_FALSE(home->marketbt()->newImageViewIfMade());
  home->showStoreNewMark(true);
  EXPECT_TRUE(pulse()) << "the home screen is on top";

  home->showStoreNewMark(false);
  // Pushing another controller takes home off the top, so a new mark shows the badge but does not
  // start the pulse.
  nav->pushViewController(std::make_shared<kit::VXViewController>(), false);
  home->showStoreNewMark(true);
  EXPECT_TRUE(home->marketbt()->newImageViewIfMade());
  EXPECT_FALSE(pulse()) << "another screen is on top";
  home->vexloView()->stopAnimation();
  music.nav = nullptr;
}

TEST_F(ShellScreensTest, SettingsLayoutOnBothScreenHeights) {
  struct Case {
    double height, watermark, tell, about, h;
  } cases[] = {{480, 25, 205, 283, 64}, {568, 45, 225, 305, 70}};
  for (const auto& c : cases) {
    plat::Screen::main().setSize({320, c.height}, 2);
    auto settings = std::make_shared<app::VXSettingViewController>();
    (void)settings->view();
    // At 568 the rows sit at y 45, 225 and 305; at 480 they sit at 25, 205 and 283. Their x
    // positions differ: 40, 42 and 64.
    EXPECT_EQ(settings->waterMarkButton()->frame(), plat::Rect(40, c.watermark, 235, c.h)) << c.height;
    EXPECT_EQ(settings->rateUs()->frame(), plat::Rect(42, c.tell, 235, c.h));
    EXPECT_EQ(settings->aboutBt()->frame(), plat::Rect(64, c.about, 235, c.h));
    EXPECT_EQ(settings->backbt()->frame(), plat::Rect(6, c.height - 66, 60, 60));
    // The sound button mirrors the back button: 254 + 60 = 314, which leaves 6 points to the right
    // edge of 320.
    EXPECT_EQ(settings->soundbt()->frame(), plat::Rect(254, c.height - 66, 60, 60));
  }
}

// What another process reading the defaults file would see.
bool storedBool(const char* key) { return plat::UserDefaults(plat::Paths::shared().defaultsFile()).boolForKey(key); }

TEST_F(ShellScreensTest, WatermarkBadgeNamesTheNewStateAndIsStored) {
  auto settings = std::make_shared<app::VXSettingViewController>();
  (void)settings->view();
  // The label names the watermark's state, while the stored key records "off", so the stored bool
  // is the opposite of the label.
  EXPECT_EQ(settings->waterMarkOnOff()->text(), "On");
  settings->changeWaterMark();
  EXPECT_EQ(settings->waterMarkOnOff()->text(), "Off");
  EXPECT_TRUE(storedBool(app::kWaterMarkOffKey));
  settings->changeWaterMark();
  EXPECT_EQ(settings->waterMarkOnOff()->text(), "On");
  EXPECT_FALSE(storedBool(app::kWaterMarkOffKey));
}

TEST_F(ShellScreensTest, SoundSwitchIsStoredAtOnceAndPulses) {
  auto settings = std::make_shared<app::VXSettingViewController>();
  (void)settings->view();
  auto on = kit::VXBundleImage::named("set_vol_on.png");
  auto off = kit::VXBundleImage::named("set_vol_off.png");
  EXPECT_EQ(settings->soundbt()->backgroundImageForState(plat::kControlStateNormal), on);

  settings->soundChange();
  // storedBool reads a fresh UserDefaults from the file, so it sees the change only once the
  // change has been written to disk.
  EXPECT_TRUE(storedBool(app::kSoundOffKey));  // synchronised with the change
  EXPECT_EQ(settings->soundbt()->backgroundImageForState(plat::kControlStateNormal), off);
  EXPECT_TRUE(settings->soundbt()->layer().animationForKey("Sound Scale"));

  settings->soundChange();
  EXPECT_FALSE(storedBool(app::kSoundOffKey));
  EXPECT_EQ(settings->soundbt()->backgroundImageForState(plat::kControlStateNormal), on);
  // The first change paused the music and the second played it.
  EXPECT_EQ(music.calls, (std::vector<std::string>{"pause", "play"}));
}

TEST_F(ShellScreensTest, ScreensGoBackAndAreReleased) {
  // setShared returns the previous application, which is put back at the end of the test.
  auto previousApp = plat::Application::setShared(std::make_shared<plat::Application>());
  auto window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
  window->makeKeyAndVisible();
  auto home = std::make_shared<app::VXMainPageViewController>(app::VXAppServices::unwired());
  auto nav = std::make_shared<plat::NavigationController>(home);
  music.nav = nav.get();
  window->setRootViewController(nav);
  loop().advance(0);
  auto top = [&] { return nav->viewControllers().back(); };

  home->entrySetting();
  // Waiting 1.2 s lets the push finish before top() is read.
  loop().advance(1.2);
  // Weak pointers let the test watch the popped screens without keeping them alive.
  std::weak_ptr<plat::ViewController> settings = top();
  auto* settingsScreen = dynamic_cast<app::VXSettingViewController*>(top().get());
  ASSERT_TRUE(settingsScreen);
  settingsScreen->aboutAction();
  loop().advance(1.2);
  std::weak_ptr<plat::ViewController> about = top();
  ASSERT_TRUE(dynamic_cast<app::VXAboutViewController*>(top().get()));

  dynamic_cast<kit::VXViewController&>(*top()).backAction();
  loop().advance(1.2);
  EXPECT_EQ(top(), settings.lock());
  // An expired pointer means the popped screen was released; the message is shown only when the
  // check fails.
  EXPECT_TRUE(about.expired()) << "the popped about screen is kept alive";
  settingsScreen->backAction();
  loop().advance(1.2);
  EXPECT_EQ(top(), home);
  EXPECT_TRUE(settings.expired()) << "the popped settings screen is kept alive";

  home->vexloView()->stopAnimation();
  music.nav = nullptr;
  // The window and the navigation controller are released first, and the loop then runs once so
  // that any deferred release happens before the previous application is restored.
  window.reset();
  nav.reset();
  loop().advance(0);
  plat::Application::setShared(previousApp);
}

TEST_F(ShellScreensTest, AboutShowsVersionLineAndCredits) {
  plat::Screen::main().setSize({320, 480}, 2);
  auto about = std::make_shared<app::VXAboutViewController>();
  (void)about->view();
  // The scroll view starts at y 10 and is 480 − 65 − 20 = 395 points high.
  EXPECT_EQ(about->scrollView()->frame(), plat::Rect(0, 10, 320, 480 - 65 - 20));
  // rfind with position 0 is a starts-with check on the version line.
  EXPECT_EQ(about->label()->text().rfind("Pro ver. 1.0\n", 0), 0u);
  EXPECT_EQ(about->label()->frame().origin, (plat::Point{15, 90}));
  EXPECT_GT(about->label()->frame().height(), 100);
}

// On a desktop the recommendation goes to the mail program as plain text
// (links kept as text, pictures left out), and the composer shows that text.
TEST_F(ShellScreensTest, TellAFriendHandsTheMailProgramPlainText) {
  vxtest::DesktopStandIns desktop;
  vxtest::PathWith path(desktop.folder());
  auto previousApp = plat::Application::setShared(std::make_shared<plat::Application>());
  // With the application marked for desktop use, the composer hands its mail to the mail program,
  // whose calls the desktop object records.
  plat::Application::shared().setDesktopUse(plat::DesktopUse::Desktop);
  auto window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
  window->makeKeyAndVisible();
  auto settings = std::make_shared<app::VXSettingViewController>();
  auto nav = std::make_shared<plat::NavigationController>(settings);
  music.nav = nav.get();
  window->setRootViewController(nav);
  loop().advance(0);

  settings->tellAFriend();
  loop().advance(1);
  auto composer = std::dynamic_pointer_cast<plat::MailComposeViewController>(settings->presentedViewController());
  ASSERT_TRUE(composer);
  const std::string text =
      "Check out this application on the App Store:\n\nVexlo\nCategory: Photo & Video\n\n"
      "https://apps.apple.com/app/id";
  // The search walks the view tree depth-first for a Label whose text equals the expected text
  // exactly.
  std::function<bool(const plat::View&)> shows = [&](const plat::View& v) {
    if (auto* label = dynamic_cast<const plat::Label*>(&v); label && label->text() == text) return true;
    for (const auto& sub : v.subviews())
      if (shows(*sub)) return true;
    return false;
  };
  EXPECT_TRUE(shows(*composer->view()));
  composer->send();
  ASSERT_TRUE(desktop.waitForCalls("xdg-email", 1));
  const auto args = desktop.calls("xdg-email")[0];
  const auto body = std::find(args.begin(), args.end(), "--body");
  ASSERT_NE(body, args.end());
  // The argument after "--body" must exist before body[1] is read.
  ASSERT_NE(body + 1, args.end());
  // No '<' in the body means no HTML tag reached the mail program.
  EXPECT_EQ(body[1].find('<'), std::string::npos) << body[1];
  EXPECT_EQ(body[1], text);

  loop().advance(1);
  music.nav = nullptr;
  window.reset();
  nav.reset();
  settings.reset();
  loop().advance(0);
  plat::Application::setShared(previousApp);
}

}  // namespace

namespace {

TEST_F(ShellScreensTest, RecommendationMail) {
  // The body carries the same words as the plain text in the mail-program test, with <br /> for
  // line breaks, the icon and badge images, and the store link inside an anchor.
  EXPECT_EQ(app::VXSettingViewController::mailSubject(), "Check out Vexlo");
  EXPECT_EQ(app::VXSettingViewController::mailBody(),
            "<br /> Check out this application on the App Store: <br /> <br /> "
            "<img src=https://vexlo.example.com/mail/app-icon.png width=\"100\" height=\"100\"/>  "
            "<br /> <br /> Vexlo <br /> Category: Photo & Video <br />  <br /> "
            "<a href=https://apps.apple.com/app/id> "
            "<img src=https://vexlo.example.com/mail/app-store-badge.png width=\"180\" height=\"34\"/> </a>");
}

}  // namespace
