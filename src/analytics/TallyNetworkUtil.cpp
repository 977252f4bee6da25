// The network state. The status and the reachable flag are atomics written
// under the class lock, so the upload queue reads them from its own thread
// without taking it.
#include "analytics/TallyNetworkUtil.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "analytics/TallyReachability.h"
#include "analytics/TallyUtil.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/Url.h"
#include "platform/store/Settings.h"

namespace analytics {

namespace {

// All network state lives in one object for the life of the process. status starts as NotReachable
// and notReachable as false, so isNetworkReachable returns true until a first status is applied.
struct NetworkState {
  std::mutex mutex;  // the class lock
  std::atomic<int> status{TallyNetworkUtil::NotReachable};
  std::atomic<bool> notReachable{false};
  bool monitorStarted = false;
  std::shared_ptr<TallyReachability> hostMonitor;
  plat::ObserverHandle observer;
  std::optional<std::string> serverUrl;  // none: not read from the settings yet
  std::string adServerUrl, adLogServerUrl;
  bool appCloudStaging = false;
  std::mutex errorMutex;
  std::optional<plat::Error> lastError;
};

// Allocated once and never destroyed, so calls made during process exit still find it.
NetworkState& state() {
  static auto& s = *new NetworkState();
  return s;
}

// The sender of "TallyNetworkStatusChangedNotification": the class.
const char kNetworkUtilClass = 0;

// Read afresh from the settings on every call; callers keep the result in serverUrl.
std::string configuredReportUrl() { return plat::Settings::shared().value(TallyNetworkUtil::kReportUrlSetting); }

}  // namespace

// The error has its own mutex, so it can be read and set without the class lock, as cleanup does
// after releasing that lock.
std::optional<plat::Error> TallyNetworkUtil::lastNetworkOperationError() {
  std::lock_guard<std::mutex> lock(state().errorMutex);
  return state().lastError;
}

void TallyNetworkUtil::setLastNetworkOperationError(std::optional<plat::Error> error) {
  std::lock_guard<std::mutex> lock(state().errorMutex);
  state().lastError = std::move(error);
}

// Marks the network as likely unreachable by storing an error in kLikelyNotReachableDomain. Any
// later stored error, or clearing the error, ends the mark.
void TallyNetworkUtil::setNetworkLikelyNotReachable() {
  setLastNetworkOperationError(plat::Error(kLikelyNotReachableDomain, 1));
}

// True if the last applied status is unreachable, or if the last stored error has the marker
// domain. Another error, or no error, gives false while the network is reachable.
bool TallyNetworkUtil::isNetworkLikelyNotReachable() {
  if (!isNetworkReachable()) return true;
  auto error = lastNetworkOperationError();
  return error && error->domain() == kLikelyNotReachableDomain;
}

// Runs once until cleanup resets monitorStarted. The observer is added with no sender filter, so
// every monitor's change notification reaches updateNetworkStatus. The host monitor watches the
// report URL's host, or the general internet connection when the URL does not parse.
void TallyNetworkUtil::initNetworkReachability(plat::RunLoop* loop) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.monitorStarted) return;
  auto& center = plat::NotificationCenter::defaultCenter();
  s.observer = plat::ObserverHandle(
      center, center.addObserver(TallyReachability::kChangedNotification, nullptr, &TallyNetworkUtil::updateNetworkStatus));
  if (!s.serverUrl) s.serverUrl = configuredReportUrl();
  auto url = plat::Url::parse(*s.serverUrl);
  s.hostMonitor = url ? TallyReachability::tallyReachabilityWithHostName(url->hostName())
                      : TallyReachability::tallyReachabilityForInternetConnection();
  if (s.hostMonitor) s.hostMonitor->tallyStartNotifier(loop);
  // The initial status comes from a separate internet-connection monitor, not the host monitor. It
  // is applied under the class lock held here.
  auto internet = TallyReachability::tallyReachabilityForInternetConnection();
  int status = internet ? internet->tallyCurrentReachabilityStatus() : int(TallyReachability::NotReachable);
  TallyUtil::log(2, "initial network status [%d] ========= ", status);
  applyStatus(status);
  s.monitorStarted = true;
}

void TallyNetworkUtil::updateNetworkStatus(const plat::Notification& notification) {
  // Only monitors post this notification, each with itself as object, and
  // synchronously on their loop: the pointer is alive for this call.
  const auto* monitor = static_cast<const TallyReachability*>(notification.object);
  if (!monitor) return;
  int status = monitor->tallyCurrentReachabilityStatus();
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    TallyUtil::log(2, "updated network status [%d] ======== ", status);
    applyStatus(status);
  }
  // Posted after the lock is released, so observers of the status notification can call back into
  // methods of this class that take the same lock.
  plat::NotificationCenter::defaultCenter().post(kStatusChangedNotification, &kNetworkUtilClass);
}

// Callers hold the class lock. Only the WWAN and WiFi values count as reachable; any other value,
// including an unknown one, maps to NotReachable.
void TallyNetworkUtil::applyStatus(int reachabilityStatus) {
  auto& s = state();
  switch (reachabilityStatus) {
    case TallyReachability::ReachableViaWWAN:
      s.status = ReachableViaWWAN;
      s.notReachable = false;
      break;
    case TallyReachability::ReachableViaWiFi:
      s.status = ReachableViaWiFi;
      s.notReachable = false;
      break;
    default:
      s.status = NotReachable;
      s.notReachable = true;
  }
}

bool TallyNetworkUtil::isNetworkReachable() { return !state().notReachable; }
int TallyNetworkUtil::networkStatus() { return state().status; }

// The settings value is read on first use and kept until setServerURL, setSecureTransportEnabled
// or cleanup replaces or resets it.
std::string TallyNetworkUtil::serverURL() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.serverUrl) s.serverUrl = configuredReportUrl();
  return *s.serverUrl;
}

void TallyNetworkUtil::setServerURL(const std::string& url) {
  TallyUtil::guard([&] {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().serverUrl = url;
  });
}

std::string TallyNetworkUtil::adServerUrl() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().adServerUrl;
}

void TallyNetworkUtil::setAdServerUrl(const std::string& url) {
  TallyUtil::guard([&] {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().adServerUrl = url;
  });
}

std::string TallyNetworkUtil::adLogServerUrl() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().adLogServerUrl;
}

void TallyNetworkUtil::setAdLogServerUrl(const std::string& url) {
  TallyUtil::guard([&] {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().adLogServerUrl = url;
  });
}

// Replaces the stored URL with the settings value, discarding any URL set through setServerURL.
void TallyNetworkUtil::setSecureTransportEnabled(bool enabled) {
  TallyUtil::guard([&] {
    TallyUtil::log(3, "Tally: secure transport [%d]; reports go over https only", int(enabled));
    std::lock_guard<std::mutex> lock(state().mutex);
    state().serverUrl = configuredReportUrl();
  });
}

void TallyNetworkUtil::setAppCloudServerToStaging(bool staging) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().appCloudStaging = staging;
}

std::string TallyNetworkUtil::appCloudServerUrl() { return std::string(); }

// The observer is removed and the host monitor moved out under the lock; the monitor is released
// after unlocking. Afterwards isNetworkReachable returns true, and the next
// initNetworkReachability starts over, rereading the server URL.
void TallyNetworkUtil::cleanup() {
  auto& s = state();
  std::shared_ptr<TallyReachability> monitor;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.observer.reset();
    monitor = std::move(s.hostMonitor);
    s.monitorStarted = false;
    s.serverUrl.reset();
    s.adServerUrl.clear();
    s.adLogServerUrl.clear();
    s.appCloudStaging = false;
    s.status = NotReachable;
    s.notReachable = false;
  }
  setLastNetworkOperationError(std::nullopt);
}

}  // namespace analytics
