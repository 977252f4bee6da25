#include "platform/net/UrlRedirectRule.h"

#include <algorithm>
#include <string_view>

#include "platform/net/HttpHeaders.h"
#include "platform/net/QueryText.h"

namespace plat {

namespace {

constexpr const char* kCredentialFields[] = {"Authorization", "Cookie"};

bool hasSignatureParameter(std::string_view text) {
  for (const QueryItem& item : parseQuery(text, QueryDecoding::NamesAndValues))
    if (item.name == "oauth_signature") return true;
  return false;
}

bool carriesBody(const UrlRequest& request) { return !request.body.empty() || request.bodyStream != nullptr; }

bool carriesCredential(const UrlRequest& request) {
  for (const char* field : kCredentialFields)
    if (request.headers.contains(field)) return true;
  return false;
}

}  // namespace

bool UrlRedirectRule::sameOrigin(const Url& a, const Url& b) {
  return a.scheme() == b.scheme() && a.hostName() == b.hostName() && a.port() == b.port();
}

UrlRequest UrlRedirectRule::proposed(const UrlRequest& request, int status, const Url& target) {
  UrlRequest next = request;
  next.url = target;
  if (status == 303 || ((status == 301 || status == 302) && request.method == "POST")) {
    next.method = "GET";
    next.body.clear();
    next.bodyStream = nullptr;
    next.headers.remove("Content-Type");
    next.headers.remove("Content-Length");
  }
  if (!sameOrigin(request.url, target))
    for (const char* field : kCredentialFields) next.headers.remove(field);
  return next;
}

bool UrlRedirectRule::allows(const UrlRequest& original, const UrlRequest& redirected, const UrlRequest& next) {
  if (!sameOrigin(original.url, next.url) && (isSignedForItsAddress(original) || isSignedForItsAddress(redirected)))
    return false;
  if (sameOrigin(redirected.url, next.url)) return true;
  return !carriesBody(next) && !carriesCredential(next);
}

bool UrlRedirectRule::isSignedForItsAddress(const UrlRequest& request) {
  if (auto authorization = request.headers.value("Authorization")) {
    std::string_view scheme(*authorization);
    scheme.remove_prefix(std::min(scheme.find_first_not_of(" \t"), scheme.size()));
    if (scheme.size() > 5 && equalsIgnoringCase(scheme.substr(0, 5), "OAuth") && (scheme[5] == ' ' || scheme[5] == '\t'))
      return true;
  }
  if (hasSignatureParameter(request.url.query())) return true;
  constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  auto type = request.headers.value("Content-Type");
  return type && type->size() >= kForm.size() && equalsIgnoringCase(std::string_view(*type).substr(0, kForm.size()), kForm) &&
         hasSignatureParameter(request.body);
}

}  // namespace plat
