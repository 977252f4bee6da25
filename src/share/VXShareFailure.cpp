#include "share/VXShareFailure.h"

#include <array>
#include <optional>

#include "kit/VXCommonClass.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlReplyCollector.h"
#include "platform/store/Bundle.h"
#include "share/dropbox/DRConstants.h"
#include "share/flickr/FKFlickrAPIRequest.h"
#include "share/tumblr/TBAPIClient.h"
#include "share/tumblr/TBTumblrAuthenticator.h"

// The errors of the three services come in a handful of shapes: the
// engine's (`kUrlErrorDomain`, maybe below a service's own), the Flickr
// request's codes, and HTTP statuses as codes in the Dropbox and Tumblr
// domains. Each is sorted into one kind, and each kind has one sentence.

namespace share {

namespace {

enum class Kind : std::uint8_t {
  Unreachable,
  TimedOut,
  Insecure,
  Refused,
  Rejected,
  Unreadable,
  RedirectedAway,
  ServiceDown,
  Cancelled,
  Other
};

// Flickr's own codes for a bad signature, a missing or refused token and
// missing permissions.
constexpr std::array<long, 5> kFlickrRefusedCodes = {96, 97, 98, 99, 100};

bool isStatus(const plat::Error& e, long low, long high) { return e.code() >= low && e.code() <= high; }

std::optional<Kind> kindOf(const plat::Error& e) {
  const std::string& domain = e.domain();
  if (domain == plat::kUrlErrorDomain) {
    switch (e.code()) {
      case plat::UrlErrorCancelled: return Kind::Cancelled;
      case plat::UrlErrorTimedOut: return Kind::TimedOut;
      case plat::UrlErrorCannotFindHost:
      case plat::UrlErrorCannotConnectToHost:
      case plat::UrlErrorNetworkConnectionLost: return Kind::Unreachable;
      case plat::UrlErrorBadServerResponse: return Kind::Unreadable;
      case plat::UrlErrorRedirectToOtherOrigin: return Kind::RedirectedAway;
      case plat::UrlErrorUserCancelledAuthentication: return Kind::Refused;
      default: break;
    }
    if (isStatus(e, -1206, -1200)) return Kind::Insecure;
    return std::nullopt;
  }
  if (domain == flickr::kFKFlickrAPIRequestErrorDomain) {
    switch (e.code()) {
      case flickr::FKFlickrAPIRequestTimeoutError: return Kind::TimedOut;
      case flickr::FKFlickrAPIRequestOAuthError: return Kind::Refused;
      case flickr::FKFlickrAPIRequestFaultyXMLResponseError: return Kind::Unreadable;
      case flickr::FKFlickrAPIRequestRedirectedAwayError: return Kind::RedirectedAway;
      default: return Kind::Unreachable;
    }
  }
  if (domain == flickr::kFKFlickrAPIServiceErrorDomain) {
    for (long code : kFlickrRefusedCodes)
      if (e.code() == code) return Kind::Refused;
    return Kind::Rejected;
  }
  if (domain == tumblr::kTBPermissionDeniedDomain) return Kind::Refused;
  if (domain == dropbox::kDRErrorDomain || domain == tumblr::kTBRequestFailedDomain ||
      domain == tumblr::kTBAuthenticationFailedDomain) {
    if (e.code() == 401 || e.code() == 403) return Kind::Refused;
    if (isStatus(e, 500, 599)) return Kind::ServiceDown;
    if (e.code() == 0 || e.code() == dropbox::DRErrorInvalidResponse) return Kind::Unreadable;
    if (isStatus(e, 400, 499)) return Kind::Rejected;
  }
  return std::nullopt;
}

// The engine's kind wins over a service's wrapper (a Dropbox error whose
// underlying error is a refused connection reads as unreachable); without
// one, the outermost error that has a kind decides.
Kind classify(const plat::Error& error) {
  std::optional<Kind> found;
  for (const plat::Error* e = &error; e; e = e->underlying().get()) {
    auto kind = kindOf(*e);
    if (kind && e->domain() == plat::kUrlErrorDomain) return *kind;
    if (kind && !found) found = kind;
  }
  return found.value_or(Kind::Other);
}

// The host of the first failing address in the chain, if any.
std::optional<std::string> failingHost(const plat::Error& error) {
  for (const plat::Error* e = &error; e; e = e->underlying().get()) {
    auto found = e->userInfo().find("NSErrorFailingURLStringKey");
    if (found == e->userInfo().end() || !found->second.isString()) continue;
    if (auto url = plat::Url::parse(found->second.asString()); url && !url->host().empty()) return url->host();
  }
  return std::nullopt;
}

std::string localized(const char* text, const std::string& name) {
  return plat::format(plat::Bundle::main().localizedString(text), name);
}

}  // namespace

std::string VXShareFailure::sentence(const std::string& service, VXShareStep step, const plat::Error& error) {
  switch (classify(error)) {
    case Kind::Unreachable:
      return localized("Could not reach %@. Check the connection.", failingHost(error).value_or(service));
    case Kind::TimedOut: return localized("%@ did not answer in time. Try again later.", service);
    case Kind::Insecure:
      return localized("Could not make a secure connection to %@.", failingHost(error).value_or(service));
    case Kind::Refused:
      return step == VXShareStep::SignIn ? localized("%@ refused the sign-in.", service)
                                         : localized("%@ refused the sign-in. Share again to sign in anew.", service);
    case Kind::Rejected:
      return step == VXShareStep::SignIn ? localized("%@ refused the sign-in.", service)
                                         : localized("%@ did not take the photo.", service);
    case Kind::RedirectedAway:
      if (step == VXShareStep::Upload) return localized("%@ sent the upload somewhere else.", service);
      [[fallthrough]];
    case Kind::Unreadable: return localized("%@ sent a reply that could not be read.", service);
    case Kind::ServiceDown: return localized("%@ is not working right now. Try again later.", service);
    case Kind::Cancelled: return localized("The share to %@ was cancelled.", service);
    case Kind::Other: break;
  }
  return step == VXShareStep::SignIn ? localized("The sign-in to %@ did not go through.", service)
                                     : localized("The share to %@ did not go through. Try again later.", service);
}

void VXShareFailure::log(const std::string& road, const std::string& step, const plat::Error& error) {
  std::string chain;
  for (const plat::Error* e = &error; e; e = e->underlying().get()) {
    if (!chain.empty()) chain += " <- ";
    chain += plat::format("%@ %@: %@", e->domain(), std::to_string(e->code()),
                          plat::UrlReplyCollector::excerpt(e->localizedDescription()));
    // The Flickr token steps keep the service's whole reply.
    auto reply = e->userInfo().find("OAuthError");
    if (reply != e->userInfo().end() && reply->second.isString())
      chain += " reply: " + plat::UrlReplyCollector::excerpt(reply->second.asString());
  }
  plat::logf("%@: %@ failed: %@", road, step, chain);
}

std::string VXShareFailure::report(const std::string& road, const std::string& step, const std::string& service,
                                   VXShareStep shareStep, const plat::Error& error) {
  log(road, step, error);
  return sentence(service, shareStep, error);
}

bool VXShareFailure::isRefusedSignIn(const plat::Error& error) { return classify(error) == Kind::Refused; }

void VXShareFailure::alertNotSetUp(const std::string& road, const std::string& service, const char* setting) {
  plat::logf("%@: the setting %@ is empty, so %@ sharing cannot start", road, std::string(setting), service);
  kit::VXCommonClass::alertWithMessage(localized("%@ sharing is not set up on this computer.", service), "");
}

}  // namespace share
