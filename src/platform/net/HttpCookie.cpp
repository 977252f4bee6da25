/*
 * Turns "Set-Cookie" values into cookies and keeps them in one shared in-memory list guarded by a
 * mutex. parse() splits off the name=value pair, then starts from defaults taken from the request
 * URL (its host, and its path up to the last slash), which the attributes may override.
 * setCookies() replaces any stored cookie with the same name, domain and path, and cookiesForUrl()
 * filters the list with matches() against the wall clock at the time of the call.
 */
#include "platform/net/HttpCookie.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/core/Ascii.h"
#include "platform/core/HttpDate.h"

namespace plat {
namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// True for the domain itself, or for a host that ends in "." plus the domain: "a.example.com"
// matches "example.com", but "badexample.com" does not.
bool domainMatches(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

double wallNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<HttpCookie> HttpCookie::parse(const std::string& setCookie, const Url& url, double now) {
  HttpCookie c;
  size_t semi = setCookie.find(';');
  std::string pair = setCookie.substr(0, semi);
  size_t eq = pair.find('=');
  if (eq == std::string::npos) return std::nullopt;
  c.name = trim(pair.substr(0, eq));
  c.value = trim(pair.substr(eq + 1));
  if (c.name.empty()) return std::nullopt;
  std::string host = url.hostName();
  c.domain = host;
  // The default path is the request path up to, but not including, its last slash: "/a/b/c" gives
  // "/a/b", and "/a" gives an empty string, which becomes "/" below.
  std::string dir = url.path().empty() ? "/" : url.path().substr(0, url.path().rfind('/'));
  c.path = dir.empty() ? "/" : dir;
  while (semi != std::string::npos) {
    size_t next = setCookie.find(';', semi + 1);
    std::string attr = setCookie.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1);
    semi = next;
    size_t aeq = attr.find('=');
    std::string key = asciiLower(trim(attr.substr(0, aeq)));
    std::string val = aeq == std::string::npos ? "" : trim(attr.substr(aeq + 1));
    if (key == "domain" && !val.empty()) {
      if (val[0] == '.') val.erase(0, 1);
      val = asciiLower(val);
      // A domain attribute that does not cover the request's host rejects the whole cookie, not
      // only the attribute.
      if (!domainMatches(host, val)) return std::nullopt;
      c.domain = val;
      c.hostOnly = false;
    } else if (key == "path" && !val.empty() && val[0] == '/') {
      c.path = val;
    } else if (key == "secure") {
      c.secure = true;
    } else if (key == "max-age" && !val.empty()) {
      try {
        // A Max-Age that stod cannot read is ignored; a readable one is relative to `now`, so 60
        // at now 1000 expires at 1060.
        c.expires = now + std::stod(val);
      } catch (...) {
      }
    } else if (key == "expires" && !c.expires) {
      // Expires is used only while no expiry is set, so a Max-Age takes precedence whether it
      // comes before or after it.
      if (auto t = HttpDate::parse(val)) c.expires = *t;
    }
  }
  return c;
}

std::vector<HttpCookie> HttpCookie::fromHeaders(const HttpHeaders& headers, const Url& url, double now) {
  std::vector<HttpCookie> out;
  for (const auto& v : headers.values("Set-Cookie"))
    if (auto c = parse(v, url, now)) out.push_back(*c);
  return out;
}

bool HttpCookie::matches(const Url& url, double now) const {
  if (expires && *expires <= now) return false;
  if (secure && !url.isSecure()) return false;
  std::string host = url.hostName();
  if (hostOnly ? host != domain : !domainMatches(host, domain)) return false;
  std::string p = url.path().empty() ? "/" : url.path();
  // The cookie path must be a prefix that ends on a segment boundary: "/a" matches "/a" and "/a/x"
  // but not "/ab", and a path ending in "/" matches anything under it.
  if (p.compare(0, path.size(), path) != 0) return false;
  return p.size() == path.size() || path.back() == '/' || p[path.size()] == '/';
}

HttpCookieStorage& HttpCookieStorage::shared() {
  // Allocated once and never destroyed, so the store stays usable during static destruction at
  // exit.
  static auto& storage = *new HttpCookieStorage();
  return storage;
}

void HttpCookieStorage::setCookies(const std::vector<HttpCookie>& cookies) {
  std::lock_guard<std::mutex> lock(mutex_);
  double now = wallNow();
  for (const auto& c : cookies) {
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(), [&](const HttpCookie& o) { return o.sameIdentity(c); }),
                   cookies_.end());
    // An incoming cookie that has already expired still removes its stored twin above but is not
    // added, which is how a server deletes a cookie.
    if (!c.expires || *c.expires > now) cookies_.push_back(c);
  }
}

void HttpCookieStorage::deleteCookie(const HttpCookie& cookie) {
  std::lock_guard<std::mutex> lock(mutex_);
  cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(), [&](const HttpCookie& o) { return o.sameIdentity(cookie); }),
                 cookies_.end());
}

std::vector<HttpCookie> HttpCookieStorage::cookiesForUrl(const Url& url) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<HttpCookie> out;
  double now = wallNow();
  for (const auto& c : cookies_)
    if (c.matches(url, now)) out.push_back(c);
  return out;
}

std::vector<HttpCookie> HttpCookieStorage::cookies() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cookies_;
}

void HttpCookieStorage::removeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  cookies_.clear();
}

}  // namespace plat
