/*
 * The constructor builds the music player, version check and screen router from the injected
 * services and registers itself and the router as process-wide shared objects; the destructor
 * undoes each registration only while it is still its own. didFinishLaunching runs start-up in
 * fixed steps, builds the window and navigation stack, and schedules the version check for two
 * seconds later. Lifetime events go to the screen the router reports on top. shutdownSteps
 * registers closures for the shutdown order, and the terminate handler reaches analytics through a
 * weak pointer.
 */
#include "app/VXAppDelegate.h"

#include "store/StoreScreenService.h"

#include <exception>

#include "app/VXAppScreenRouter.h"
#include "app/VXAppStorePage.h"
#include "app/VXBackgroundMusic.h"
#include "app/VXMainPageViewController.h"
#include "app/VXNewVersionCheck.h"
#include "kit/RatePrompt.h"
#include "kit/VXCustomAlterView.h"
#include "kit/VXScreenRouter.h"
#include "kit/VXViewController.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/net/UrlConnection.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "platform/store/Settings.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that object;
// sharedDelegate returns it.
VXAppDelegate* gShared = nullptr;
// The analytics client the uncaught-exception handler reports to.
std::weak_ptr<analytics::AnalyticsService> gCrashAnalytics;

std::string setting(const char* key) { return plat::Settings::shared().value(key); }

}  // namespace

VXAppDelegate::VXAppDelegate(VXAppServices services)
    : services_(std::move(services)), appId_(VXAppStorePage::appId()) {
  services_.completed();
  music_ = std::make_unique<VXBackgroundMusic>(plat::Bundle::main().pathForResource("music", "mp3"),
                                               services_.musicPlayer);
  // The alert callback captures `this`; the destructor cancels the pending call and waits for the
  // check before the members go.
  versionCheck_ = std::make_unique<VXNewVersionCheck>(
      appId_, services_.releaseNotes, [this](const std::string& message) { showNewVersionAlert(message); });
  // Also captures `this`, and the destructor clears it.
  services_.sharing->setCameraOnTop([this] { return cameraOnTop(); });
  gShared = this;
  kit::VXAppDelegateServices::setShared(this);
  screenRouter_ = std::make_unique<VXAppScreenRouter>(*this);
  kit::VXScreenRouter::setShared(screenRouter_.get());
}

VXAppDelegate::~VXAppDelegate() {
  // Cancels the delayed call first, so no new check starts, then waits for a running one, then
  // drops the sharing callback.
  pendingCheck_.cancel();
  versionCheck_->waitUntilFinished();
  services_.sharing->setCameraOnTop(nullptr);
  if (gShared == this) gShared = nullptr;
  // Another delegate may have registered since, so each global is cleared only if it is still this
  // object.
  if (kit::VXAppDelegateServices::shared() == this) kit::VXAppDelegateServices::setShared(nullptr);
  if (kit::VXScreenRouter::shared() == screenRouter_.get()) kit::VXScreenRouter::setShared(nullptr);
}

VXAppDelegate* VXAppDelegate::sharedDelegate() { return gShared; }

bool VXAppDelegate::didFinishLaunching(plat::Application& application, const plat::Dictionary&) {
  // 1. The version the analytics client reports.
  const std::string version =
      plat::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString").asString();
  // 2. Uncaught exceptions are reported to analytics before the process ends.
  gCrashAnalytics = services_.analytics;
  // The handler runs on std::terminate, which includes an exception nobody caught.
  std::set_terminate(&VXAppDelegate::uncaughtExceptionHandler);
  // 3. Analytics.
  services_.analytics->setAppVersion(version);
  services_.analytics->setCrashReportingEnabled(true);
  services_.analytics->startSession(setting("AnalyticsApiKey"));
  services_.analytics->setCrashReportingEnabled(true);
  // 4. The rating prompt.
  kit::RatePrompt::setServices(services_.rateReachability, services_.ratePresenter);
  services_.rating->setAppId(appId_);
  services_.rating->setDaysUntilPrompt(1.0);
  services_.rating->setUsesUntilPrompt(3);
  services_.rating->setSignificantEventsUntilPrompt(0);
  services_.rating->setTimeBeforeReminding(2.0);
  services_.rating->setDebug(false);
  services_.rating->appLaunched(true);
  // 5. The remote-image cache.
  services_.imageCache->makeShared();
  // 6. No status bar.
  application.setStatusBarHidden(true, false);
  // 7-8. The window, white, with the navigation stack rooted at the home screen.
  window_ = std::make_shared<plat::Window>(plat::Screen::main().bounds());
  window_->setBackgroundColor(plat::Color::white());
  home_ = std::make_shared<VXMainPageViewController>(services_);
  navigationController_ = std::make_shared<plat::NavigationController>(home_);
  window_->setRootViewController(navigationController_);
  navigationController_->setNavigationBarHidden(true);
  window_->makeKeyAndVisible();
  // 9. The sharing services.
  initializePlat();
  // 10. The cache folders.
  createPathIfNecessary();
  // 11. The pack list, then the store catalogue.
  services_.packList->makeShared();
  services_.storeCatalog->makeShared();
  // The store screens, for the pose picker's store box.
  store::StoreScreenService::setShared(services_.storeScreens);
  // 12. The new-version check, two seconds on.
  pendingCheck_ = plat::RunLoop::main().performAfter(kCheckNewUpdatesDelay, this, [this] { checkNewUpdates(); });
  return true;
}

void VXAppDelegate::initializePlat() { services_.sharing->startServices(); }

void VXAppDelegate::createPathIfNecessary() {
  const std::string caches = plat::Paths::shared().caches();
  // A failure to create either folder is ignored.
  for (const char* name : {"store", "cacheImg"}) (void)plat::makeDirectories(caches + "/" + name);
}

void VXAppDelegate::checkNewUpdates() { versionCheck_->checkNewUpdates(); }

void VXAppDelegate::waitForVersionCheck() { versionCheck_->waitUntilFinished(); }

void VXAppDelegate::showNewVersionAlert(const std::string& message) {
  auto alert = kit::VXCustomAlterView::create(
      "", message, true,
      std::shared_ptr<kit::VXCustomAlterViewDelegate>(shared_from_this(), static_cast<kit::VXCustomAlterViewDelegate*>(this)));
  alert->addButtonWithTitle1(plat::Bundle::main().localizedString("Download Now", ""));
  alert->show();
}

std::string VXAppDelegate::appStorePageURL() const { return VXAppStorePage::url(); }

void VXAppDelegate::customAlertView(kit::VXCustomAlterView&, int index) { customAlertViewClicked(index); }

void VXAppDelegate::customAlertViewClicked(int index) {
  // Only index 0 opens the store page; any other index does nothing.
  if (index == 0) plat::Application::shared().openURL(appStorePageURL());
}

void VXAppDelegate::reportUncaughtException(const plat::Exception& exception) {
  services_.analytics->logError("Uncaught", "Crash!", &exception);
}

void VXAppDelegate::uncaughtExceptionHandler() {
  // Does nothing when analytics is gone or terminate ran without an active exception. The rethrow
  // recovers the type: a std::exception is wrapped with its what() text, and any other type gets a
  // generic wrapper.
  if (auto analytics = gCrashAnalytics.lock()) {
    if (auto current = std::current_exception()) {
      try {
        std::rethrow_exception(current);
      } catch (const plat::Exception& e) {
        analytics->logError("Uncaught", "Crash!", &e);
      } catch (const std::exception& e) {
        plat::Exception wrapped("std::exception", e.what());
        analytics->logError("Uncaught", "Crash!", &wrapped);
      } catch (...) {
        plat::Exception wrapped("unknown", "an exception of unknown type");
        analytics->logError("Uncaught", "Crash!", &wrapped);
      }
    }
  }
  // Ends the process without unwinding, after any report is logged.
  std::abort();
}

// ---- lifetime ---------------------------------------------------------------

void VXAppDelegate::didEnterBackground(plat::Application&) {
  // Nothing is forwarded when the top screen is not a VXViewController.
  if (auto* top = kit::VXScreenRouter::topScreenAs<kit::VXViewController>()) top->ViewDidEnterBackground();
}

void VXAppDelegate::willEnterForeground(plat::Application&) {
  if (auto* top = kit::VXScreenRouter::topScreenAs<kit::VXViewController>()) top->ViewWillEnterForeground();
  services_.storeCatalog->applicationWillEnterForeground();
  services_.rating->appEnteredForeground(true);
}

void VXAppDelegate::willTerminate(plat::Application&) {
  // The top screen hears of termination only when it is a camera screen.
  if (!cameraOnTop()) return;
  if (auto* top = kit::VXScreenRouter::topScreenAs<kit::VXViewController>()) top->ViewWillTerminate();
}

std::vector<plat::ShutdownOrder::Registration> VXAppDelegate::shutdownSteps(plat::ShutdownOrder& order) {
  using plat::ShutdownStage;
  std::vector<plat::ShutdownOrder::Registration> steps;
  // The closures capture copies of these handles, so they do not reach through the delegate's
  // services.
  auto sharing = services_.sharing;
  auto analytics = services_.analytics;
  auto progress = services_.progress;
  steps.push_back(order.add(ShutdownStage::StopWork, "share roads cancelled", [sharing] { sharing->cancelUploads(); }));
  // The process-wide share box holds on to the window (its tap-to-close);
  // it lets go now, before the window goes.
  steps.push_back(order.add(ShutdownStage::StopWork, "share box closed", [progress] { progress->removeProgress(false); }));
  steps.push_back(order.add(ShutdownStage::StopWork, "application terminated", [] {
    plat::Application::shared().terminate();
  }));
  steps.push_back(order.add(ShutdownStage::EndThreads, "analytics stopped", [analytics] { analytics->stop(); }));
  // A look-up or connect under way ends when it returns; past a few seconds
  // the program ends without it (the thread then touches nothing of it).
  steps.push_back(order.add(ShutdownStage::EndThreads, "network connections ended", [] {
    // Returns false when connections are still running after kConnectionsEndSeconds; that is only
    // logged.
    if (!plat::UrlConnection::cancelAllAndWait(kConnectionsEndSeconds))
      plat::Log::write("VXAppDelegate: a network connection still ran when the program ended");
  }));
  // Captures `this`, so the delegate must outlive this step. The delayed call is cancelled before
  // the running check, so none starts after the wait.
  steps.push_back(order.add(ShutdownStage::EndThreads, "version check ended", [this] {
    pendingCheck_.cancel();
    versionCheck_->cancel();
    versionCheck_->waitUntilFinished();
  }));
  steps.push_back(order.add(ShutdownStage::Store, "defaults written", [] {
    (void)plat::UserDefaults::standard().synchronize();
  }));
  // Each of these, left running, would meet the window and the services
  // after the program lets them go: a road's callbacks, the box's
  // tap-to-close on the window, the agent's queue.
  steps.push_back(order.check("a share road's upload or sign-in", [sharing] { return sharing->hasWorkUnderWay(); }));
  steps.push_back(order.check("the share box", [progress] { return progress->isShown(); }));
  steps.push_back(order.check("the analytics agent", [analytics] { return analytics->isRunning(); }));
  return steps;
}

void VXAppDelegate::didReceiveMemoryWarning(plat::Application&) { services_.imageCache->removeAll(false); }

// A URL no sharing service takes is accepted and ignored.
bool VXAppDelegate::openURL(plat::Application&, const std::string& url, const std::string&) {
  // handleOpenURL yields none when no service takes the URL, which is answered with true.
  return services_.sharing->handleOpenURL(url).value_or(true);
}

bool VXAppDelegate::cameraOnTop() const {
  // False until launch has built the navigation controller.
  return navigationController_ && services_.cameraScreens->isCameraScreen(kit::VXScreenRouter::topScreen());
}

// ---- music ------------------------------------------------------------------

void VXAppDelegate::playMusic() { music_->playMusic(); }
void VXAppDelegate::pauseMusic() { music_->pauseMusic(); }
void VXAppDelegate::stopMusic() { music_->stopMusic(); }
void VXAppDelegate::timerInvalidate() { music_->timerInvalidate(); }

}  // namespace app
