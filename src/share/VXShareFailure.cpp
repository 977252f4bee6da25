#include "share/VXShareFailure.h"

#include <optional>

#include "kit/VXCommonClass.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlReplyCollector.h"
#include "platform/store/Bundle.h"
#include "share/dropbox/DRConstants.h"
#include "share/flickr/FKFlickrAPIRequest.h"
#include "share/tumblr/TBAPIClient.h"
#include "share/tumblr/TBTumblrAuthenticator.h"

// The errors of the three services come in a handful of shapes: the
// engine's (`kUrlErrorDomain`, maybe below a service's own), HTTP statuses
// (the code of a Dropbox or Tumblr error, a key of a Flickr request's), the
// Flickr request's own codes and the service's verdicts. One table sorts
// them by what happened, the same for every service:
//
//   the engine could not connect or find the host    -> Unreachable
//   the engine's deadline or time-out                 -> TimedOut
//   a reply too large, malformed or redirected away   -> Unusable
//   a redirect to another origin that the request may
//   not follow with its body or signature             -> RedirectedAway
//   HTTP 401, or the service's invalid-token verdict  -> Refused (the token goes)
//   HTTP 5xx, and 429 (too many requests)             -> ServiceDown
//   HTTP 403, another refusal (4xx, a verdict)        -> Rejected
//
// and each kind has one sentence, which names the service, never a host.

namespace share {

namespace {

enum class Kind : std::uint8_t {
  Unreachable,
  TimedOut,
  Insecure,
  Refused,
  Rejected,
  Unusable,
  RedirectedAway,
  ServiceDown,
  Cancelled,
  Other
};

// Flickr's own codes for a bad signature, a missing or refused token and
// missing permissions.
constexpr long kFlickrRefusedCodes[] = {96, 97, 98, 99, 100};

bool between(long value, long low, long high) { return value >= low && value <= high; }

std::optional<Kind> engineKind(const plat::Error& e) {
  switch (e.code()) {
    case plat::UrlErrorCancelled: return Kind::Cancelled;
    case plat::UrlErrorTimedOut: return Kind::TimedOut;
    case plat::UrlErrorCannotFindHost:
    case plat::UrlErrorCannotConnectToHost:
    case plat::UrlErrorNetworkConnectionLost: return Kind::Unreachable;
    case plat::UrlErrorBadServerResponse:
    case plat::UrlErrorHttpTooManyRedirects:
    case plat::UrlErrorDataLengthExceedsMaximum: return Kind::Unusable;
    case plat::UrlErrorRedirectToOtherOrigin: return Kind::RedirectedAway;
    case plat::UrlErrorUserCancelledAuthentication: return Kind::Refused;
    default: break;
  }
  if (between(e.code(), -1206, -1200)) return Kind::Insecure;
  return std::nullopt;
}

bool carriesStatusAsCode(const std::string& domain) {
  return domain == dropbox::kDRErrorDomain || domain == tumblr::kTBRequestFailedDomain ||
         domain == tumblr::kTBAuthenticationFailedDomain;
}

// The HTTP status the error reports, if it reports one.
std::optional<long> httpStatus(const plat::Error& e) {
  if (carriesStatusAsCode(e.domain())) {
    if (between(e.code(), 100, 599)) return e.code();
    return std::nullopt;
  }
  auto found = e.userInfo().find(flickr::kFKHTTPStatusCodeKey);
  if (found != e.userInfo().end() && found->second.isNumber()) return long(found->second.asInt());
  return std::nullopt;
}

std::optional<Kind> statusKind(long status) {
  if (status == 401) return Kind::Refused;
  // Forbidden: the service will not take this photo from this account; the
  // sign-in itself stands.
  if (status == 403) return Kind::Rejected;
  // Too many requests: the service asks to wait, however long it says.
  if (status == 429 || between(status, 500, 599)) return Kind::ServiceDown;
  return std::nullopt;
}

std::string stringValue(const plat::Error& e, const char* key) {
  auto found = e.userInfo().find(key);
  return found != e.userInfo().end() && found->second.isString() ? found->second.asString() : std::string();
}

// What the service (or its client) said, when neither the engine nor the
// HTTP status decided.
std::optional<Kind> serviceKind(const plat::Error& e) {
  const std::string& domain = e.domain();
  if (domain == flickr::kFKFlickrAPIRequestErrorDomain) {
    switch (e.code()) {
      case flickr::FKFlickrAPIRequestTimeoutError: return Kind::TimedOut;
      case flickr::FKFlickrAPIRequestConnectionError: return Kind::Unreachable;
      case flickr::FKFlickrAPIRequestFaultyXMLResponseError: return Kind::Unusable;
      case flickr::FKFlickrAPIRequestRedirectedAwayError: return Kind::RedirectedAway;
      // A token step's reply that names a problem refused it; one without
      // the token could not be used.
      case flickr::FKFlickrAPIRequestOAuthError:
        return stringValue(e, "OAuthError").find("oauth_problem=") != std::string::npos ? Kind::Refused
                                                                                      : Kind::Unusable;
      default: return std::nullopt;
    }
  }
  if (domain == flickr::kFKFlickrAPIServiceErrorDomain) {
    for (long code : kFlickrRefusedCodes)
      if (e.code() == code) return Kind::Refused;
    return Kind::Rejected;
  }
  if (domain == tumblr::kTBPermissionDeniedDomain) return Kind::Refused;
  if (carriesStatusAsCode(domain)) {
    if (e.code() == 0 || e.code() == dropbox::DRErrorInvalidResponse) return Kind::Unusable;
    if (between(e.code(), 400, 499)) return Kind::Rejected;
  }
  return std::nullopt;
}

// The engine's kind wins (a Dropbox error whose underlying error is a
// refused connection reads as unreachable), then an HTTP status that
// decides, then the outermost error with a kind of its own.
Kind classify(const plat::Error& error) {
  std::optional<Kind> byStatus, byService;
  for (const plat::Error* e = &error; e; e = e->underlying().get()) {
    if (e->domain() == plat::kUrlErrorDomain) {
      if (auto kind = engineKind(*e)) return *kind;
      continue;
    }
    if (auto status = httpStatus(*e); status && !byStatus) byStatus = statusKind(*status);
    if (!byService) byService = serviceKind(*e);
  }
  return byStatus ? *byStatus : byService.value_or(Kind::Other);
}

std::string localized(const char* text, const std::string& name) {
  return plat::format(plat::Bundle::main().localizedString(text), name);
}

}  // namespace

std::string VXShareFailure::sentence(const std::string& service, VXShareStep step, const plat::Error& error) {
  switch (classify(error)) {
    case Kind::Unreachable: return localized("Could not reach %@. Check the connection.", service);
    case Kind::TimedOut: return localized("%@ did not answer in time. Try again later.", service);
    case Kind::Insecure: return localized("Could not make a secure connection to %@.", service);
    case Kind::Refused:
      return step == VXShareStep::SignIn ? localized("%@ refused the sign-in.", service)
                                         : localized("%@ refused the sign-in. Share again to sign in anew.", service);
    case Kind::Rejected:
      return step == VXShareStep::SignIn ? localized("%@ refused the sign-in.", service)
                                         : localized("%@ did not take the photo.", service);
    case Kind::RedirectedAway:
      if (step == VXShareStep::Upload) return localized("%@ sent the upload somewhere else.", service);
      [[fallthrough]];
    case Kind::Unusable: return localized("%@ sent a reply that could not be used.", service);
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
