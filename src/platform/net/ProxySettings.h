#pragma once
// The system's HTTP proxies: `http_proxy`, `https_proxy` and `no_proxy`
// (upper-case forms too), read when asked. This machine (a loopback address,
// `localhost`) is always reached directly. Proxy auto-configuration scripts
// are not supported here.

#include <optional>
#include <string>

#include "platform/net/Url.h"

namespace plat {

struct ProxyServer {
  std::string host;
  int port = 0;
  // "user:password" from the proxy URL, when it gives one.
  std::string user, password;
};

class ProxySettings {
 public:
  // The proxy for `url`, or nothing for a direct connection.
  static std::optional<ProxyServer> proxyForUrl(const Url& url);
  // Same, with the variables given (for tests and callers with their own).
  static std::optional<ProxyServer> proxyForUrl(const Url& url, const std::string& httpProxy,
                                                const std::string& httpsProxy, const std::string& noProxy);
};

}  // namespace plat
