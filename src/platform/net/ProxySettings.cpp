// A variable is read from the lower-case name first, then the upper-case
// one; the name that gave the value is the one a refusal names.
#include "platform/net/ProxySettings.h"

#include <cstdlib>

#include "platform/net/PercentEscape.h"
#include "platform/net/detail/NoProxyList.h"
#include "platform/net/detail/ProxyText.h"

namespace plat {
namespace {

struct Variable {
  std::string name, value;
};

// Trims spaces and tabs at both ends only; text that is all blanks gives the empty string.
std::string withoutBlanks(std::string s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A value that is empty after trimming counts as unset, so a blank lower-case variable falls
// through to the upper-case one; with neither set, the lower-case name is answered with an empty
// value.
Variable variable(const char* lowerName, const char* upperName) {
  for (const char* name : {lowerName, upperName})
    if (const char* v = std::getenv(name))
      if (std::string value = withoutBlanks(v); !value.empty()) return {name, value};
  return {lowerName, ""};
}

ProxyChoice choose(const Url& url, const Variable& setting, const std::string& noProxy) {
  // The direct cases are decided before the setting is read, so an unreadable setting is no error
  // for loopback hosts or for names that no_proxy covers.
  if (setting.value.empty() || detail::isLoopbackHost(url.hostName()) || detail::noProxyNames(noProxy, url))
    return std::optional<ProxyServer>();
  auto server = detail::readProxySetting(setting.name, setting.value);
  if (!server) return server.error();
  return std::optional<ProxyServer>(std::move(*server));
}

}  // namespace

std::optional<HttpCredentials> ProxyServer::login() const {
  // Both parts are decoded, and if either fails the proxy gets no login at all rather than a
  // partial one.
  if (user.empty()) return std::nullopt;
  auto decodedUser = percentUnescape(user);
  auto decodedPassword = percentUnescape(password);
  if (!decodedUser || !decodedPassword) return std::nullopt;
  return HttpCredentials{*decodedUser, *decodedPassword, ""};
}

ProxyChoice ProxySettings::proxyForUrl(const Url& url) {
  // Secure URLs use https_proxy and others http_proxy; no_proxy is read again on each call.
  const Variable setting = url.isSecure() ? variable("https_proxy", "HTTPS_PROXY") : variable("http_proxy", "HTTP_PROXY");
  return choose(url, setting, variable("no_proxy", "NO_PROXY").value);
}

ProxyChoice ProxySettings::proxyForUrl(const Url& url, const std::string& httpProxy, const std::string& httpsProxy,
                                       const std::string& noProxy) {
  const Variable setting =
      url.isSecure() ? Variable{"https_proxy", withoutBlanks(httpsProxy)} : Variable{"http_proxy", withoutBlanks(httpProxy)};
  return choose(url, setting, noProxy);
}

}  // namespace plat
