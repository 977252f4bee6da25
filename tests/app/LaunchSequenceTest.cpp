/*
 * Launches the application with a delegate wired to recording and probing doubles, all appending
 * to one journal. The tests check the order of start-up calls, the installed terminate handler,
 * the window and navigation stack, and the new-version lookup that fires 2 s later. They also
 * check uncaught-exception reporting, the forwarding of lifetime events, the answers to opened
 * URLs, and the download alert's buttons. The fixture writes the settings file the delegate reads
 * at launch. It swaps in a fresh shared Application and puts back the previous one and the
 * previous terminate handler when it is torn down.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <exception>
#include <fstream>
#include <optional>

#include "BuiltBundle.h"
#include "RecordingServices.h"
#include "app/VXAppDelegate.h"
#include "app/VXHomeVexlo.h"
#include "app/VXMainPageViewController.h"
#include "kit/VXScreenRouter.h"
#include "platform/store/Paths.h"
#include "platform/store/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

namespace {

using apptest::Journal;

// Records the rating prompt's start-up calls.
class RecordingRating final : public app::VXRatingService {
 public:
  explicit RecordingRating(Journal j) : j_(std::move(j)) {}
  void setAppId(const std::string& id) override { j_->push_back("rating.setAppId " + id); }
  void setDaysUntilPrompt(double d) override { j_->push_back("rating.setDaysUntilPrompt " + num(d)); }
  void setUsesUntilPrompt(long n) override { j_->push_back("rating.setUsesUntilPrompt " + std::to_string(n)); }
  void setSignificantEventsUntilPrompt(long n) override {
    j_->push_back("rating.setSignificantEventsUntilPrompt " + std::to_string(n));
  }
  void setTimeBeforeReminding(double d) override { j_->push_back("rating.setTimeBeforeReminding " + num(d)); }
  void setDebug(bool d) override { j_->push_back(std::string("rating.setDebug ") + (d ? "YES" : "NO")); }
  void appLaunched(bool p) override { j_->push_back(std::string("rating.appLaunched ") + (p ? "YES" : "NO")); }
  void appEnteredForeground(bool p) override {
    j_->push_back(std::string("rating.appEnteredForeground ") + (p ? "YES" : "NO"));
  }

 private:
  // Formats with %g so that whole numbers lose their decimals: 1.0 is journaled as "1" and 2.0 as
  // "2", which is what the expected lines list.
  static std::string num(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
  }
  Journal j_;
};

// Notes, with its first call, what start-up had already done by then.
class ProbingImageCache final : public store::ImageCacheService {
 public:
  explicit ProbingImageCache(Journal j) : j_(std::move(j)) {}
  // Records, at the moment the cache is created, whether a key window exists and whether the
  // status bar is hidden. The expected "window=no statusBarHidden=no" proves that the cache comes
  // before those start-up steps.
  void makeShared() override {
    auto& app = plat::Application::shared();
    j_->push_back(std::string("imageCache.sharedCache window=") + (app.keyWindow() ? "yes" : "no") +
                  " statusBarHidden=" + (app.isStatusBarHidden() ? "yes" : "no"));
  }
  void removeAll(bool disk) override { j_->push_back(std::string("imageCache.removeAll ") + (disk ? "YES" : "NO")); }

 private:
  Journal j_;
};

class ProbingPackList final : public pose::PackListService {
 public:
  explicit ProbingPackList(Journal j) : j_(std::move(j)) {}
  // Besides the window and status bar, checks with stat (0 on success) that both the store and
  // cacheImg folders already exist under the caches path. The expected "folders=yes" proves that
  // the folders are made before the pack list.
  void makeShared() override {
    auto& app = plat::Application::shared();
    struct stat st;
    const std::string caches = plat::Paths::shared().caches();
    bool folders = stat((caches + "/store").c_str(), &st) == 0 && stat((caches + "/cacheImg").c_str(), &st) == 0;
    j_->push_back(std::string("packList.sharedInstance window=") + (app.keyWindow() ? "yes" : "no") +
                  " statusBarHidden=" + (app.isStatusBarHidden() ? "yes" : "no") + " folders=" + (folders ? "yes" : "no"));
  }

 private:
  Journal j_;
};

// Reports an error for every lookup and gives an empty version and empty notes, so the delayed
// check has nothing to act on and the journal shows only the lookup itself.
class NoLookup final : public store::ReleaseNotesLookup {
 public:
  std::optional<plat::Error> error() const override { return plat::Error("test", 1); }
  std::string version() const override { return {}; }
  std::string releaseNotesText() const override { return {}; }
};

class LaunchTest : public vxtest::VexloTest {
 protected:
  LaunchTest() {
    // The store id 123456789 written here reappears as the rating app id, the release-notes lookup
    // argument and the store page the download button opens. The analytics key reappears in
    // startSession.
    std::ofstream(env.root() + "/settings") << "\"AppStoreId\" = \"123456789\";\n"
                                               "\"AnalyticsApiKey\" = \"ABCDEFGHIJ0123456789\";\n"
                                               "\"DropboxAppKey\" = \"dbkey\";\n\"DropboxAppSecret\" = \"dbsecret\";\n"
                                               "\"TumblrConsumerKey\" = \"tkey\";\n\"TumblrConsumerSecret\" = \"tsecret\";\n";
    plat::Settings::setShared(nullptr);
    previousApp = plat::Application::setShared(std::make_shared<plat::Application>());
    // Launch replaces the process terminate handler with the delegate's own, so the old one is
    // saved here and restored first in the destructor.
    previousTerminate = std::get_terminate();
    app::VXAppServices s;
    s.analytics = std::make_shared<apptest::RecordingAnalytics>(journal);
    s.rating = std::make_shared<RecordingRating>(journal);
    s.imageCache = std::make_shared<ProbingImageCache>(journal);
    s.sharing = sharing;
    s.packList = std::make_shared<ProbingPackList>(journal);
    s.storeCatalog = std::make_shared<apptest::RecordingStore>(journal);
    // Journals the app id it is handed; the delayed-check test relies on this line being the only
    // one after the 2 s wait.
    s.releaseNotes = [this](const std::string& appId) {
      journal->push_back("releaseNotes.lookup " + appId);
      return std::make_shared<NoLookup>();
    };
    delegate = std::make_shared<app::VXAppDelegate>(s);
    plat::Application::shared().setDelegate(delegate);
  }
  ~LaunchTest() override {
    std::set_terminate(previousTerminate);
    // Waits for any running version check before the delegate is detached and released, and only
    // then restores the previous Application.
    delegate->waitForVersionCheck();
    plat::Application::shared().setDelegate(nullptr);
    delegate.reset();
    plat::Application::setShared(previousApp);
  }

  apptest::BuiltBundle bundle;
  Journal journal = apptest::makeJournal();
  // Declared after journal on purpose: members initialize in declaration order, and this
  // initializer needs journal to exist already.
  std::shared_ptr<apptest::RecordingSharing> sharing = std::make_shared<apptest::RecordingSharing>(journal);
  std::shared_ptr<app::VXAppDelegate> delegate;
  std::shared_ptr<plat::Application> previousApp;
  std::terminate_handler previousTerminate = nullptr;
};

TEST_F(LaunchTest, TwelveStepsInOrderThenTheDelayedCheck) {
  ASSERT_TRUE(plat::Application::shared().launch());
  const std::vector<std::string> expected = {
      // 3. analytics (after 1: the version, 2: the handler)
      "analytics.setAppVersion 1.0",
      "analytics.setCrashReportingEnabled YES",
      "analytics.startSession ABCDEFGHIJ0123456789",
      "analytics.setCrashReportingEnabled YES",
      // 4. the rating prompt
      "rating.setAppId 123456789",
      "rating.setDaysUntilPrompt 1",
      "rating.setUsesUntilPrompt 3",
      "rating.setSignificantEventsUntilPrompt 0",
      "rating.setTimeBeforeReminding 2",
      "rating.setDebug NO",
      "rating.appLaunched YES",
      // 5. the image cache, before the status bar (6) and the window (7, 8)
      "imageCache.sharedCache window=no statusBarHidden=no",
      // 9. the sharing services
      "sharing.startServices",
      // 10. the folders, then 11. the pack list and the store
      "packList.sharedInstance window=yes statusBarHidden=yes folders=yes",
      "store.sharedInstance",
  };
  // The whole journal must match exactly, so an extra, missing or reordered call in any subsystem
  // fails here.
  EXPECT_EQ(*journal, expected);
  EXPECT_EQ(std::get_terminate(), &app::VXAppDelegate::uncaughtExceptionHandler);

  // The window: white, with the home screen as root of a bar-less stack.
  auto window = delegate->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->backgroundColor(), plat::Color::white());
  EXPECT_EQ(plat::Application::shared().keyWindow(), window.get());
  ASSERT_TRUE(delegate->navigationController());
  EXPECT_TRUE(delegate->navigationController()->isNavigationBarHidden());
  EXPECT_EQ(delegate->navigationController()->topViewController(), delegate->homeScreen());
  // Reports the home screen, held by the delegate, as the router's top screen.
  EXPECT_EQ(kit::VXScreenRouter::topScreen(), delegate->homeScreen()) << "the delegate's router answers";

  // 12. The new-version check runs 2.0 s later, not before.
  journal->clear();
  // After 1.99 s nothing has run; 0.02 s more makes 2.01 s, past the 2.0 s delay, and the lookup
  // appears with the store id.
  loop().advance(1.99);
  EXPECT_TRUE(journal->empty());
  loop().advance(0.02);
  EXPECT_EQ(*journal, std::vector<std::string>{"releaseNotes.lookup 123456789"});
}

TEST_F(LaunchTest, UncaughtExceptionIsReportedToAnalytics) {
  ASSERT_TRUE(plat::Application::shared().launch());
  journal->clear();
  delegate->reportUncaughtException(plat::Exception("NSRangeException", "index 3 beyond bounds"));
  // The recording double joins id, message and the exception's reason with spaces and writes "-"
  // for a null exception. So the reason at the end shows the exception was passed on.
  EXPECT_EQ(*journal, std::vector<std::string>{"analytics.logError Uncaught Crash! index 3 beyond bounds"});
}

TEST_F(LaunchTest, LifetimeEventsReachTopScreenStoreRatingAndCache) {
  auto& application = plat::Application::shared();
  ASSERT_TRUE(application.launch());
  auto* home = delegate->homeScreen();
  home->viewDidAppear(false);
  ASSERT_TRUE(home->vexloView()->isFollowingTilt());
  journal->clear();

  // Only the store, rating and cache lines are expected. Going to the background and terminating
  // while the home screen is on top add nothing to the journal. The memory warning's "NO" means
  // removeAll was called with disk set to false.
  application.enterBackground();
  EXPECT_FALSE(home->vexloView()->isFollowingTilt());  // the home screen stopped its mascot
  application.enterForeground();
  EXPECT_TRUE(home->vexloView()->isFollowingTilt());
  application.receiveMemoryWarning();
  application.terminate();  // the home screen is on top: nothing to save
  EXPECT_EQ(*journal, (std::vector<std::string>{"store.applicationWillEnterForeground",
                                                "rating.appEnteredForeground YES", "imageCache.removeAll NO"}));
}

// The sharing service's answer to a callback URL is the application's; a
// URL no service takes is accepted.
TEST_F(LaunchTest, OpenedURLsGetTheSharingServicesAnswer) {
  auto& application = plat::Application::shared();
  ASSERT_TRUE(application.launch());
  struct Case {
    const char* url;
    std::optional<bool> serviceAnswer;
    bool answer;
  } cases[] = {
      {"db-dbkey://1/connect?oauth_token=t", true, true},
      {"db-dbkey://1/connect?oauth_token=t", false, false},
      {"gleamrix://app", std::nullopt, true},
  };
  for (const auto& c : cases) {
    journal->clear();
    sharing->callbackAnswer = c.serviceAnswer;
    // The three cases map a service answer of true to true, false to false, and no answer (no
    // service takes the URL) to true. The sharing service is asked for every URL.
    EXPECT_EQ(application.handleOpenURL(c.url), c.answer) << c.url;
    EXPECT_EQ(*journal, std::vector<std::string>{std::string("sharing.handleOpenURL ") + c.url});
  }
}

TEST_F(LaunchTest, DownloadNowOpensTheStorePage) {
  ASSERT_TRUE(plat::Application::shared().launch());
  // Button 1 opens nothing; button 0 opens the store page built from the store id in the settings
  // file.
  delegate->customAlertViewClicked(1);
  EXPECT_TRUE(plat::Application::shared().openedURLs().empty());
  delegate->customAlertViewClicked(0);
  EXPECT_EQ(plat::Application::shared().openedURLs(),
            std::vector<std::string>{"https://apps.apple.com/app/id123456789"});
}

}  // namespace
