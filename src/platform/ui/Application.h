#pragma once
// The application object: key window, delegate, lifetime events (launch,
// resign active, background, foreground, terminate, memory warning) sent to
// the delegate and posted as notifications, the status bar state, and URLs:
// ones the app opens are recorded and, when the setting "URLHandlerProgram"
// names a program, handed to it as its one argument (no shell involved);
// otherwise, on a desktop (a program running in a window), another app's URL
// goes to the desktop's opener and one of the app's own schemes comes back
// in as a callback. Ones opened in the app go to the delegate, also when the
// launch options carry one. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/BackgroundTasks.h"
#include "platform/core/Value.h"
#include "platform/desktop/SchemeHandlers.h"

namespace plat {

class Application;
class Window;

inline constexpr const char* kApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";

// Launch option keys.
inline constexpr const char* kApplicationLaunchOptionsURLKey = "ApplicationLaunchOptionsURLKey";
inline constexpr const char* kApplicationLaunchOptionsSourceApplicationKey = "ApplicationLaunchOptionsSourceApplicationKey";

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(Application&, const Dictionary& options) {
    (void)options;
    return true;
  }
  virtual void willResignActive(Application&) {}
  virtual void didBecomeActive(Application&) {}
  virtual void didEnterBackground(Application&) {}
  virtual void willEnterForeground(Application&) {}
  virtual void willTerminate(Application&) {}
  virtual void didReceiveMemoryWarning(Application&) {}
  virtual bool openURL(Application&, const std::string& url, const std::string& sourceApplication) {
    (void)url;
    (void)sourceApplication;
    return false;
  }
};

enum class ApplicationState : int { Active = 0, Inactive = 1, Background = 2 };

// Where the app's outgoing URLs, mail and handed-over files go: recorded (a
// headless run, a script, a test) or to the desktop's programs (a window).
enum class DesktopUse : int { Record = 0, Desktop = 1 };

class Application {
 public:
  static Application& shared();
  // Tests install a fresh one; returns the previous.
  static std::shared_ptr<Application> setShared(std::shared_ptr<Application> app);

  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
  Window* keyWindow() const { return keyWindow_; }
  void setKeyWindow(Window* w) { keyWindow_ = w; }
  ApplicationState applicationState() const { return state_; }

  // Lifetime events, in the phone's order. A URL under
  // kApplicationLaunchOptionsURLKey goes to the delegate's openURL once it
  // has finished launching and said yes.
  bool launch(const Dictionary& options = {});
  void enterBackground();
  void enterForeground();
  void terminate();
  void receiveMemoryWarning();

  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool animated = false);
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }

  // Background tasks (any thread); see BackgroundTasks.
  bool isMultitaskingSupported() const { return true; }
  BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler) {
    return backgroundTasks_->begin(std::move(expirationHandler));
  }
  void endBackgroundTask(BackgroundTaskIdentifier id) { backgroundTasks_->end(id); }
  double backgroundTimeRemaining() const { return backgroundTasks_->timeRemaining(); }
  // Whether the status-bar network activity indicator shows (NetworkActivity).
  bool isNetworkActivityIndicatorVisible() const;

  // Set by the program from how it runs; Record until then.
  DesktopUse desktopUse() const { return desktopUse_; }
  void setDesktopUse(DesktopUse use) { desktopUse_ = use; }
  bool usesDesktop() const { return desktopUse_ == DesktopUse::Desktop; }

  // The app's own URL schemes: those of the bundle's "CFBundleURLTypes",
  // plus any added (lower case).
  std::vector<std::string> ownURLSchemes() const;
  void addOwnURLScheme(const std::string& scheme);
  bool isOwnURL(const std::string& url) const;

  // Outgoing URLs. Schemes that can be opened: "http", "https", "mailto",
  // "itms", "itms-apps", plus those in the setting "OpenableURLSchemes"
  // (comma-separated); on a desktop also any scheme the desktop has a
  // handler for that is not one of the app's own (the desktop names this
  // very program for those, which is no other app). The desktop's handlers
  // are gathered off the main loop from launch on (SchemeHandlers): asking
  // never starts a program.
  bool canOpenURL(const std::string& url) const;
  // On a desktop with no "URLHandlerProgram", an own-scheme URL is handed to
  // handleOpenURL on the next pass of the main loop and any other goes to
  // `xdg-open`.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return opened_; }
  void addOpenableScheme(const std::string& scheme) { extraSchemes_.push_back(scheme); }
  // Incoming URL (another app opened us): to the delegate.
  bool handleOpenURL(const std::string& url, const std::string& sourceApplication = "");
  // The desktop's scheme handlers, gathered from launch on when the app
  // uses the desktop.
  const SchemeHandlers& schemeHandlers() const { return *schemeHandlers_; }

 private:
  // The other apps' schemes the app asks about (the bundle's
  // "LSApplicationQueriesSchemes", lower case, less its own).
  std::vector<std::string> queriedSchemes() const;

  std::shared_ptr<ApplicationDelegate> delegate_;
  Window* keyWindow_ = nullptr;
  ApplicationState state_ = ApplicationState::Inactive;
  bool statusBarHidden_ = false;
  bool idleTimerDisabled_ = false;
  std::vector<std::string> opened_;
  std::vector<std::string> extraSchemes_;
  std::vector<std::string> ownSchemes_;
  DesktopUse desktopUse_ = DesktopUse::Record;
  std::unique_ptr<BackgroundTasks> backgroundTasks_ = std::make_unique<BackgroundTasks>();
  std::unique_ptr<SchemeHandlers> schemeHandlers_ = std::make_unique<SchemeHandlers>();
};

}  // namespace plat
