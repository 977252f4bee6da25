/*
 * The process-wide application object. Lifecycle calls move the state, call the delegate and post
 * the matching notification, in a fixed order. URL support decides per scheme. The scheme is
 * checked against a built-in list, the "OpenableURLSchemes" setting and added schemes, and on the
 * desktop also against the app's own schemes or an `xdg-mime` query. An accepted URL is recorded
 * and handed to the configured handler program or `xdg-open`. An own-scheme URL is instead looped
 * back to the delegate through the main run loop.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/NetworkActivity.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/DesktopProgram.h"
#include "platform/net/Url.h"
#include "platform/store/Bundle.h"
#include "platform/store/Settings.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

// Created on first use; `setShared` swaps the object held here.
std::shared_ptr<Application>& slot() {
  static std::shared_ptr<Application> app = std::make_shared<Application>();
  return app;
}

// Posts on the default notification centre.
void post(const char* name) { NotificationCenter::defaultCenter().post(name); }

std::string lowered(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Whether the desktop names a handler for `scheme`. Asking runs a small
// program (some tens of milliseconds), so answers are kept for half a
// minute: the share panel asks about several schemes at once.
bool desktopHandlesScheme(const std::string& scheme) {
  using Steady = std::chrono::steady_clock;
  static std::mutex mutex;
  static std::map<std::string, std::pair<bool, Steady::time_point>> answers;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = answers.find(scheme);
    // A cached answer counts for 30 seconds. The lock is released while the program runs, so
    // lookups for other schemes are not blocked. Two callers may both run the query; the later
    // answer overwrites the earlier.
    if (it != answers.end() && Steady::now() - it->second.second < std::chrono::seconds(30)) return it->second.first;
  }
  auto handler = DesktopProgram::output({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme}, 5.0);
  // An answer counts as "handled" when the program printed anything other than whitespace. No
  // output, or a failed run, gives false, and that answer is cached too.
  const bool handled = handler && handler->find_first_not_of(" \t\r\n") != std::string::npos;
  std::lock_guard<std::mutex> lock(mutex);
  answers[scheme] = {handled, Steady::now()};
  return handled;
}

// Sends a memory warning to every controller reachable from the window.
void warnControllers(View& v) {
  // Visits every view below `v`, depth first, and warns each view that has a view controller.
  if (auto* vc = v.viewController()) vc->didReceiveMemoryWarning();
  for (auto& s : v.subviews()) warnControllers(*s);
}

}  // namespace

Application& Application::shared() { return *slot(); }

bool Application::isNetworkActivityIndicatorVisible() const { return NetworkActivity::shared().isIndicatorVisible(); }

// A null argument installs a fresh `Application`. The previous object is returned so it can be put
// back.
std::shared_ptr<Application> Application::setShared(std::shared_ptr<Application> app) {
  auto old = slot();
  slot() = app ? std::move(app) : std::make_shared<Application>();
  return old;
}

// Order: `didFinishLaunching`, the launch notification, any launch URL, then the Active state with
// `didBecomeActive` and its notification. The delegate's result only gates the URL and the return
// value; the state becomes Active either way.
bool Application::launch(const Dictionary& options) {
  bool ok = delegate_ ? delegate_->didFinishLaunching(*this, options) : true;
  post(kApplicationDidFinishLaunchingNotification);
  // Launched to open a URL: the delegate gets it as if opened afterwards.
  if (auto url = options.find(kApplicationLaunchOptionsURLKey); ok && url != options.end() && url->second.isString()) {
    auto source = options.find(kApplicationLaunchOptionsSourceApplicationKey);
    handleOpenURL(url->second.asString(),
                  source != options.end() && source->second.isString() ? source->second.asString() : "");
  }
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->didBecomeActive(*this);
  post(kApplicationDidBecomeActiveNotification);
  return ok;
}

// Repeated calls while in the background do nothing. The state is Inactive while
// `willResignActive` and its notification run.
void Application::enterBackground() {
  if (state_ == ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->willResignActive(*this);
  post(kApplicationWillResignActiveNotification);
  state_ = ApplicationState::Background;
  // Background tasks are told before the delegate's `didEnterBackground`.
  backgroundTasks_->didEnterBackground();
  if (delegate_) delegate_->didEnterBackground(*this);
  post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  // Acts only from the background state.
  if (state_ != ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  backgroundTasks_->willEnterForeground();
  if (delegate_) delegate_->willEnterForeground(*this);
  post(kApplicationWillEnterForegroundNotification);
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->didBecomeActive(*this);
  post(kApplicationDidBecomeActiveNotification);
}

// Notifies only; the state is left unchanged.
void Application::terminate() {
  if (delegate_) delegate_->willTerminate(*this);
  post(kApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
  if (delegate_) delegate_->didReceiveMemoryWarning(*this);
  post(kApplicationDidReceiveMemoryWarningNotification);
  // Controllers are warned after the delegate and the notification.
  if (keyWindow_) warnControllers(*keyWindow_);
}

void Application::setStatusBarHidden(bool hidden, bool) { statusBarHidden_ = hidden; }

// Schemes come from the bundle's `CFBundleURLTypes`, lowercased, skipping empty and non-string
// entries. Schemes added in code follow, minus any already present; duplicates within the bundle
// list are kept.
std::vector<std::string> Application::ownURLSchemes() const {
  std::vector<std::string> schemes;
  const Value types = Bundle::main().objectForInfoDictionaryKey("CFBundleURLTypes");
  if (types.isArray())
    for (const auto& type : types.asArray()) {
      if (!type.isDictionary()) continue;
      const Value& list = type["CFBundleURLSchemes"];
      if (!list.isArray()) continue;
      for (const auto& scheme : list.asArray())
        if (scheme.isString() && !scheme.asString().empty()) schemes.push_back(lowered(scheme.asString()));
    }
  for (const auto& s : ownSchemes_)
    if (std::find(schemes.begin(), schemes.end(), s) == schemes.end()) schemes.push_back(s);
  return schemes;
}

void Application::addOwnURLScheme(const std::string& scheme) {
  if (!scheme.empty()) ownSchemes_.push_back(lowered(scheme));
}

bool Application::isOwnURL(const std::string& url) const {
  const std::string scheme = Url::schemeOf(url);
  if (scheme.empty()) return false;
  const auto own = ownURLSchemes();
  return std::find(own.begin(), own.end(), scheme) != own.end();
}

bool Application::canOpenURL(const std::string& url) const {
  std::string scheme = Url::schemeOf(url);
  if (scheme.empty()) return false;
  // Built-in schemes come first, then the comma-separated setting with whitespace removed.
  // Example: " tel , sms,," adds "tel" and "sms". Matching is exact, so case counts.
  std::vector<std::string> schemes = {"http", "https", "mailto", "itms", "itms-apps"};
  std::string extra = Settings::shared().value("OpenableURLSchemes");
  size_t start = 0;
  // `start <= size` lets a trailing empty piece be seen and skipped; the loop ends at the last
  // comma-free piece.
  while (start <= extra.size()) {
    size_t comma = extra.find(',', start);
    std::string s = extra.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
    if (!s.empty()) schemes.push_back(s);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  schemes.insert(schemes.end(), extraSchemes_.begin(), extraSchemes_.end());
  if (std::find(schemes.begin(), schemes.end(), scheme) != schemes.end()) return true;
  // When a handler program is configured, or this is not the desktop, only the listed schemes
  // count.
  if (!usesDesktop() || !Settings::shared().value("URLHandlerProgram").empty()) return false;
  return isOwnURL(url) || desktopHandlesScheme(scheme);
}

bool Application::openURL(const std::string& url) {
  if (!canOpenURL(url)) return false;
  // The URL is recorded before any dispatch, even when starting the handler then fails.
  opened_.push_back(url);
  std::string program = Settings::shared().value("URLHandlerProgram");
  // With no program and no desktop, recording the URL is the whole result, and it counts as
  // success.
  if (program.empty() && !usesDesktop()) return true;
  if (program.empty() && isOwnURL(url)) {
    // Our own callback: it arrives as another app's would, after this call.
    RunLoop::main().post([url] { Application::shared().handleOpenURL(url, ""); });
    return true;
  }
  // The URL is one argument of the handler (or the desktop's opener).
  return DesktopProgram::start({program.empty() ? std::string("xdg-open") : program, url});
}

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication) {
  // Without a delegate no URL is handled.
  return delegate_ ? delegate_->openURL(*this, url, sourceApplication) : false;
}

}  // namespace plat
