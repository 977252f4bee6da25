/*
 * Watches the default route and, when a site URL is set, confirms it with a HEAD request, then
 * reports at most once per status change. A check runs from `startChecking`: route flags read at
 * once, or a one-shot timer that reports "not available" when none can be read yet. Later changes
 * arrive through the route callback, tagged with `checkNumber_`, and pass through `handleFlags`.
 * The site request's outcome comes back through the two delegate overrides. `lastCheckStatus_`
 * suppresses repeat reports until `stopChecking` clears it.
 */
#include "share/flickr/FHSiteReachability.h"

#include <arpa/inet.h>

#include <cstring>

#include "platform/core/RunLoop.h"
#include "platform/store/Settings.h"

namespace share::flickr {

std::shared_ptr<FHSiteReachability> FHSiteReachability::create(std::shared_ptr<plat::ReachabilitySource> source,
                                                               plat::RunLoop* loop) {
  std::shared_ptr<FHSiteReachability> probe(
      new FHSiteReachability(source ? std::move(source) : plat::ReachabilitySource::system(),
                             loop ? *loop : plat::RunLoop::main()));
  // Done after construction because the request holds the delegate weakly, and a weak reference
  // needs the owning shared pointer to exist.
  probe->siteRequest_.setDelegate(probe);
  return probe;
}

FHSiteReachability::FHSiteReachability(std::shared_ptr<plat::ReachabilitySource> source, plat::RunLoop& loop)
    : source_(std::move(source)), loop_(loop), siteRequest_(&loop),
      siteURL_(plat::Settings::shared().value("SiteReachabilityURL")) {
  siteRequest_.setTimeoutInterval(15.0);
}

FHSiteReachability::~FHSiteReachability() {
  stopChecking();
  // Cleared so the request can no longer call back into this object while it is being destroyed.
  siteRequest_.setDelegate({});
}

std::shared_ptr<plat::ReachabilityTarget> FHSiteReachability::defaultRoute() {
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  return source_->createWithAddress(any);
}

void FHSiteReachability::startChecking() {
  stopChecking();
  reachability_ = defaultRoute();
  std::optional<uint32_t> flags = reachability_ ? reachability_->flags() : std::nullopt;
  // Each check gets a new number, so route changes posted for an earlier check are dropped on
  // arrival.
  uint64_t check = ++checkNumber_;
  if (reachability_) {
    std::weak_ptr<FHSiteReachability> weak = weak_from_this();
    // Any thread: the new flags are read on the loop.
    reachability_->setCallback([weak, check, &loop = loop_] {
      loop.post([weak, check] {
        auto self = weak.lock();
        if (!self || self->checkNumber_ != check || !self->reachability_) return;
        if (auto now = self->reachability_->flags()) self->handleFlags(*now);
      });
    });
  }
  if (flags) {
    handleFlags(*flags);
  } else {
    std::weak_ptr<FHSiteReachability> weak = weak_from_this();
    // The wait is the site request's time-out (15 s unless changed), not a separate setting.
    timeoutTimer_ = loop_.scheduleTimer(timeoutInterval(), false, [weak](plat::Timer&) {
      if (auto self = weak.lock()) {
        self->timeoutTimer_.reset();
        self->reportNotAvailable();
      }
    });
  }
}

void FHSiteReachability::stopChecking() {
  siteRequest_.cancelWithoutDelegateMessage();
  stopTimer();
  if (reachability_) reachability_->setCallback({});
  reachability_.reset();
  // Bumped here too, so a route change already posted to the loop finds a different number and
  // does nothing.
  ++checkNumber_;
  // Cleared so the next check reports its first result even if it matches the last one.
  lastCheckStatus_ = nullptr;
}

bool FHSiteReachability::networkConnectivityExists() {
  // A fresh target each call, independent of any running check and its callback.
  auto route = defaultRoute();
  auto flags = route ? route->flags() : std::nullopt;
  return flags && (*flags & plat::kReachabilityReachable);
}

void FHSiteReachability::stopTimer() {
  if (timeoutTimer_) timeoutTimer_->invalidate();
  timeoutTimer_.reset();
}

void FHSiteReachability::handleFlags(uint32_t flags) {
  stopTimer();
  // Cases: reachable with a site URL starts a HEAD and waits; reachable without one reports at
  // once unless a connection must first be set up; anything else, including a HEAD that cannot
  // start, reports "not available".
  if (flags & plat::kReachabilityReachable) {
    const char* type =
        (flags & plat::kReachabilityIsWWAN) ? kFHSiteReachabilityConnectionTypeWWAN : kFHSiteReachabilityConnectionTypeWiFi;
    if (!siteURL_.empty()) {
      siteRequest_.cancelWithoutDelegateMessage();
      // The connection type rides on the request so the completion handler can report it.
      siteRequest_.setSessionInfo(type);
      if (siteRequest_.performMethod("HEAD", plat::Url::parse(siteURL_))) return;
    } else if (!(flags & plat::kReachabilityConnectionRequired)) {
      // Flags that repeat the last type change nothing and say nothing.
      if (type != lastCheckStatus_) reportAvailable(type);
      return;
    }
  }
  reportNotAvailable();
}

void FHSiteReachability::reportAvailable(const char* type) {
  lastCheckStatus_ = type;
  if (auto d = delegate_.lock()) d->isAvailableOverConnectionType(*this, siteURL_, type);
}

void FHSiteReachability::reportNotAvailable() {
  // Repeated "not available" results say nothing until another status comes in between.
  if (lastCheckStatus_ == kFHSiteReachabilityNotReachable) return;
  lastCheckStatus_ = kFHSiteReachabilityNotReachable;
  if (auto d = delegate_.lock()) d->siteIsNotAvailable(*this, siteURL_);
}

void FHSiteReachability::httpRequestDidComplete(FHHTTPRequest& request) {
  const std::string& tag = request.sessionInfo();
  const char* type = tag == kFHSiteReachabilityConnectionTypeWWAN ? kFHSiteReachabilityConnectionTypeWWAN
                                                                  : kFHSiteReachabilityConnectionTypeWiFi;
  // `type` is always one of the status constants, so comparing addresses is enough to spot a
  // repeat.
  if (type != lastCheckStatus_) reportAvailable(type);
}

void FHSiteReachability::didFailWithError(FHHTTPRequest&, const std::string&) { reportNotAvailable(); }

}  // namespace share::flickr
