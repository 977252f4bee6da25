#pragma once
// The system's HTTP proxies: `http_proxy`, `https_proxy` and `no_proxy`
// (upper-case forms too), read when asked. This machine (a loopback address,
// `localhost`) is always reached directly. Only http:// proxies are spoken
// to; a setting that cannot be read, or that names another kind of proxy,
// is an error for every address it would serve, never a direct connection.
// Proxy auto-configuration scripts are not supported here.

#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/Url.h"

namespace plat {

inline constexpr const char* kProxySettingsErrorDomain = "ProxySettingsErrorDomain";
enum class ProxySettingsError : long {
  Unreadable = 1,
  UnsupportedKind = 2,
};

struct ProxyServer {
  std::string host;
  int port = 0;
  // The login for this proxy as a URL's user info writes it, percent-encoded
  // ("p%40ss" for "p@ss"), whether a proxy variable or a caller gives it.
  std::string user, password;
  // The login decoded, the one place it is: nothing without a user name, or
  // when an escape is malformed or decodes to text that is not UTF-8.
  std::optional<HttpCredentials> login() const;
};

// The proxy for one address, or nothing for a direct connection; an error
// (`kProxySettingsErrorDomain`) when the variable that would choose cannot be
// read or names a kind of proxy other than http://. Its description is a
// sentence naming the variable as it was read and what is wrong with it,
// never the password.
using ProxyChoice = Result<std::optional<ProxyServer>>;

class ProxySettings {
 public:
  // The choice for `url` by the process's variables, read now.
  static ProxyChoice proxyForUrl(const Url& url);
  // Same, with the values given, named as the lower-case variables (for
  // tests and callers with their own).
  static ProxyChoice proxyForUrl(const Url& url, const std::string& httpProxy, const std::string& httpsProxy,
                                 const std::string& noProxy);
};

}  // namespace plat
