#pragma once
// Cookies from "Set-Cookie" fields and the process-wide cookie store that
// requests share (kept in memory only). Thread-safe.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpHeaders.h"
#include "platform/net/Url.h"

namespace plat {

struct HttpCookie {
  std::string name, value, domain, path;
  bool hostOnly = true;
  bool secure = false;
  // Wall-clock expiry; nothing for a session cookie.
  std::optional<double> expires;

  // Parses one "Set-Cookie" value received for `url`; nothing when invalid
  // or when its domain does not cover the URL's host.
  static std::optional<HttpCookie> parse(const std::string& setCookie, const Url& url, double now);
  static std::vector<HttpCookie> fromHeaders(const HttpHeaders& headers, const Url& url, double now);
  bool matches(const Url& url, double now) const;
  bool sameIdentity(const HttpCookie& o) const { return name == o.name && domain == o.domain && path == o.path; }
};

class HttpCookieStorage {
 public:
  static HttpCookieStorage& shared();
  void setCookies(const std::vector<HttpCookie>& cookies);
  void deleteCookie(const HttpCookie& cookie);
  std::vector<HttpCookie> cookiesForUrl(const Url& url) const;
  std::vector<HttpCookie> cookies() const;
  void removeAll();

 private:
  mutable std::mutex mutex_;
  std::vector<HttpCookie> cookies_;
};

}  // namespace plat
