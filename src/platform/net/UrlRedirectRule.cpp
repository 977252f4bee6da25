#include "platform/net/UrlRedirectRule.h"

#include "platform/net/QueryText.h"

namespace plat {

namespace {

bool hasOAuthField(const std::string& query) {
  for (const QueryItem& item : parseQuery(query, QueryDecoding::NamesAndValues))
    if (item.name.rfind("oauth_", 0) == 0) return true;
  return false;
}

bool carriesBody(const UrlRequest& request) { return !request.body.empty() || request.bodyStream != nullptr; }

bool carriesBodyOrCredential(const UrlRequest& request) {
  return carriesBody(request) || UrlRedirectRule::carriesCredential(request.headers, request.url);
}

}  // namespace

bool UrlRedirectRule::follows(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

UrlRedirectRule::Hop UrlRedirectRule::hop(int status, const std::string& method) {
  if (status == 307 || status == 308) return {method, true};
  return {method == "HEAD" ? method : "GET", false};
}

bool UrlRedirectRule::sameOrigin(const Url& a, const Url& b) {
  return a.scheme() == b.scheme() && a.hostName() == b.hostName() && a.port() == b.port();
}

bool UrlRedirectRule::carriesCredential(const HttpHeaders& headers, const Url& url) {
  for (const char* field : kCredentialFields)
    if (headers.contains(field)) return true;
  return url.hasUserInfo() || hasOAuthField(url.query());
}

bool UrlRedirectRule::mayGo(const Url& from, const Url& to, bool carriedBodyOrCredential) {
  return sameOrigin(from, to) || !carriedBodyOrCredential;
}

void UrlRedirectRule::dropBodyFields(HttpHeaders& headers) {
  for (const char* field : {"Content-Type", "Content-Length", "Content-Encoding", "Transfer-Encoding"})
    headers.remove(field);
}

UrlRequest UrlRedirectRule::proposed(const UrlRequest& request, int status, const Url& target) {
  UrlRequest next = request;
  next.url = target;
  const Hop step = hop(status, request.method);
  next.method = step.method;
  if (!step.keepsBody) {
    next.body.clear();
    next.bodyStream = nullptr;
    dropBodyFields(next.headers);
  }
  // Offered to the delegate without what another origin must not see; the
  // request is then not sent there at all unless it carried none of it.
  if (!sameOrigin(request.url, target))
    for (const char* field : kCredentialFields) next.headers.remove(field);
  return next;
}

bool UrlRedirectRule::allows(const UrlRequest& original, const UrlRequest& sent, const UrlRequest& next) {
  // A load that carried something never left its first origin, so the
  // first request and the one just sent say all it carried.
  const bool carried = carriesBodyOrCredential(original) || carriesBodyOrCredential(sent);
  return sameOrigin(sent.url, next.url) || (!carried && !carriesBodyOrCredential(next));
}

}  // namespace plat
