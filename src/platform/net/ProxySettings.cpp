#include "platform/net/ProxySettings.h"

#include <cstdlib>

namespace plat {
namespace {

std::string env(const char* lowerName, const char* upperName) {
  if (const char* v = std::getenv(lowerName); v && *v) return v;
  if (const char* v = std::getenv(upperName); v && *v) return v;
  return "";
}

bool hostExcluded(const std::string& host, const std::string& noProxy) {
  size_t i = 0;
  while (i <= noProxy.size()) {
    size_t j = noProxy.find(',', i);
    if (j == std::string::npos) j = noProxy.size();
    std::string entry = noProxy.substr(i, j - i);
    while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    i = j + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (size_t c = entry.find(':'); c != std::string::npos && entry[0] != '[') entry = entry.substr(0, c);
    if (entry[0] == '.') entry.erase(0, 1);
    for (auto& ch : entry) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (host == entry) return true;
    if (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
        host[host.size() - entry.size() - 1] == '.')
      return true;
  }
  return false;
}

// This machine is never reached through a proxy.
bool isLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace

std::optional<ProxyServer> ProxySettings::proxyForUrl(const Url& url) {
  return proxyForUrl(url, env("http_proxy", "HTTP_PROXY"), env("https_proxy", "HTTPS_PROXY"),
                     env("no_proxy", "NO_PROXY"));
}

std::optional<ProxyServer> ProxySettings::proxyForUrl(const Url& url, const std::string& httpProxy,
                                                      const std::string& httpsProxy, const std::string& noProxy) {
  std::string spec = url.isSecure() ? httpsProxy : httpProxy;
  if (spec.empty() || isLoopback(url.hostName()) || hostExcluded(url.hostName(), noProxy)) return std::nullopt;
  if (spec.find("://") == std::string::npos) spec = "http://" + spec;
  auto p = Url::parse(spec);
  if (!p) return std::nullopt;
  ProxyServer s;
  s.host = p->hostName();
  s.port = p->explicitPort().value_or(p->isSecure() ? 443 : 8080);
  s.user = p->user();
  s.password = p->password();
  return s;
}

}  // namespace plat
