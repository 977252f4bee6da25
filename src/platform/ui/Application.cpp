#include "platform/ui/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/NetworkActivity.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadStartHooks.h"
#include "platform/store/Settings.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

extern char** environ;

namespace plat {

namespace {

std::shared_ptr<Application>& slot() {
  static std::shared_ptr<Application> app = std::make_shared<Application>();
  return app;
}

void post(const char* name) { NotificationCenter::defaultCenter().post(name); }

std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  std::string s = url.substr(0, colon);
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Sends a memory warning to every controller reachable from the window.
void warnControllers(View& v) {
  if (auto* vc = v.viewController()) vc->didReceiveMemoryWarning();
  for (auto& s : v.subviews()) warnControllers(*s);
}

}  // namespace

Application& Application::shared() { return *slot(); }

bool Application::isNetworkActivityIndicatorVisible() const { return NetworkActivity::shared().isIndicatorVisible(); }

std::shared_ptr<Application> Application::setShared(std::shared_ptr<Application> app) {
  auto old = slot();
  slot() = app ? std::move(app) : std::make_shared<Application>();
  return old;
}

bool Application::launch(const Dictionary& options) {
  bool ok = delegate_ ? delegate_->didFinishLaunching(*this, options) : true;
  post(kApplicationDidFinishLaunchingNotification);
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->didBecomeActive(*this);
  post(kApplicationDidBecomeActiveNotification);
  return ok;
}

void Application::enterBackground() {
  if (state_ == ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->willResignActive(*this);
  post(kApplicationWillResignActiveNotification);
  state_ = ApplicationState::Background;
  backgroundTasks_->didEnterBackground();
  if (delegate_) delegate_->didEnterBackground(*this);
  post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  if (state_ != ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  backgroundTasks_->willEnterForeground();
  if (delegate_) delegate_->willEnterForeground(*this);
  post(kApplicationWillEnterForegroundNotification);
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->didBecomeActive(*this);
  post(kApplicationDidBecomeActiveNotification);
}

void Application::terminate() {
  if (delegate_) delegate_->willTerminate(*this);
  post(kApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
  if (delegate_) delegate_->didReceiveMemoryWarning(*this);
  post(kApplicationDidReceiveMemoryWarningNotification);
  if (keyWindow_) warnControllers(*keyWindow_);
}

void Application::setStatusBarHidden(bool hidden, bool) { statusBarHidden_ = hidden; }

bool Application::canOpenURL(const std::string& url) const {
  std::string scheme = schemeOf(url);
  if (scheme.empty()) return false;
  std::vector<std::string> schemes = {"http", "https", "mailto", "itms", "itms-apps"};
  std::string extra = Settings::shared().value("OpenableURLSchemes");
  size_t start = 0;
  while (start <= extra.size()) {
    size_t comma = extra.find(',', start);
    std::string s = extra.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
    if (!s.empty()) schemes.push_back(s);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  schemes.insert(schemes.end(), extraSchemes_.begin(), extraSchemes_.end());
  return std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

bool Application::openURL(const std::string& url) {
  if (!canOpenURL(url)) return false;
  opened_.push_back(url);
  std::string program = Settings::shared().value("URLHandlerProgram");
  if (program.empty()) return true;
  // The URL is one argument of the handler; no shell ever sees it.
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    logf("Application: URL handler could not be started (error %d)", rc);
    return false;
  }
  // Reap it in the background so no zombie is left.
  ThreadStartHooks::start([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication) {
  return delegate_ ? delegate_->openURL(*this, url, sourceApplication) : false;
}

}  // namespace plat
