#pragma once
// The application delegate: owns the window, the navigation stack and the
// background music; runs start-up in its fixed order; forwards the
// application's lifetime events to the screen on top; routes the sharing
// services' callback URLs; and runs the throttled new-version check.
// Main thread, except the version lookup (its own one-operation queue).

#include <memory>
#include <string>
#include <vector>

#include "app/VXAppServices.h"
#include "kit/VXAppDelegateServices.h"
#include "kit/VXCustomAlterViewDelegate.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ShutdownOrder.h"
#include "platform/ui/Application.h"

namespace plat {
class NavigationController;
class Window;
}

namespace app {

class VXBackgroundMusic;
class VXMainPageViewController;
class VXNewVersionCheck;
class VXAppScreenRouter;

class VXAppDelegate : public plat::ApplicationDelegate,
                      public kit::VXAppDelegateServices,
                      public kit::VXCustomAlterViewDelegate,
                      public std::enable_shared_from_this<VXAppDelegate> {
 public:
  static constexpr double kCheckNewUpdatesDelay = 2.0;
  // How long the program waits at its end for cancelled connections.
  static constexpr double kConnectionsEndSeconds = 5.0;

  explicit VXAppDelegate(VXAppServices services);
  ~VXAppDelegate() override;

  // The running application's delegate, or null.
  static VXAppDelegate* sharedDelegate();

  // Lifetime.
  bool didFinishLaunching(plat::Application& application, const plat::Dictionary& options) override;
  void didEnterBackground(plat::Application& application) override;
  void willEnterForeground(plat::Application& application) override;
  void willTerminate(plat::Application& application) override;
  void didReceiveMemoryWarning(plat::Application& application) override;
  bool openURL(plat::Application& application, const std::string& url, const std::string& source) override;

  const std::shared_ptr<plat::Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<plat::Window> window) { window_ = std::move(window); }
  plat::NavigationController* navigationController() const override { return navigationController_.get(); }
  void setNavigationController(std::shared_ptr<plat::NavigationController> nav) {
    navigationController_ = std::move(nav);
  }
  VXMainPageViewController* homeScreen() const { return home_.get(); }

  // Background music.
  void playMusic() override;
  void pauseMusic() override;
  void stopMusic();
  void timerInvalidate();
  const VXBackgroundMusic& music() const { return *music_; }

  void createPathIfNecessary();
  void initializePlat();
  void checkNewUpdates();
  // The new-version alert's button: 0 ("Download Now") opens the store page.
  void customAlertViewClicked(int index);
  void customAlertView(kit::VXCustomAlterView& alert, int clickedButtonAtIndex) override;
  // The store page of the application.
  std::string appStorePageURL() const;

  // What the uncaught-exception handler does before the process ends.
  void reportUncaughtException(const plat::Exception& exception);
  // The handler start-up installs (std::set_terminate).
  static void uncaughtExceptionHandler();

  void waitForVersionCheck();

  // The delegate's steps of the shutdown order, in the order they run: the
  // roads' uploads and sign-ins stop and the share box closes; the
  // application hears it terminates
  // (the camera screen lets its frames finish, analytics stores the closing
  // session); analytics ends its uploads and threads; the version check
  // ends; the defaults are written. With them go the order's checks that no
  // road, share box or analytics agent is left once the steps have run. The
  // program keeps them until it ends.
  std::vector<plat::ShutdownOrder::Registration> shutdownSteps(
      plat::ShutdownOrder& order = plat::ShutdownOrder::shared());

 private:
  void showNewVersionAlert(const std::string& message);
  bool cameraOnTop() const;
  VXAppServices services_;
  std::string appId_;
  std::shared_ptr<plat::Window> window_;
  std::shared_ptr<plat::NavigationController> navigationController_;
  std::shared_ptr<VXMainPageViewController> home_;
  std::unique_ptr<VXBackgroundMusic> music_;
  std::unique_ptr<VXNewVersionCheck> versionCheck_;
  std::unique_ptr<VXAppScreenRouter> screenRouter_;
  plat::DelayedCall pendingCheck_;
};

}  // namespace app
