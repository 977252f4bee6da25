/*
 * Reads one proxy variable's value into a ProxyServer, or into an Error whose text names the
 * variable and the reason. A scheme is optional, but only http is accepted. Spaces and control
 * characters come next, then anything after host and port. The login is split off at the last '@',
 * a bracketed IPv6 literal or a host and port are separated, the host is lower-cased, and the port
 * defaults to 8080.
 */
#include "platform/net/detail/ProxyText.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "platform/core/Ascii.h"
#include "platform/core/Format.h"

namespace plat::detail {
namespace {

constexpr int kDefaultProxyPort = 8080;

bool isSchemeName(const std::string& s) {
  return !s.empty() && std::isalpha(static_cast<unsigned char>(s[0])) &&
         std::all_of(s.begin(), s.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
         });
}

// A space, a control character or DEL: no part of a proxy's address holds one.
bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }

Error unreadable(const std::string& variable, const char* what) {
  return Error::withDescription(
      kProxySettingsErrorDomain, long(ProxySettingsError::Unreadable),
      format("The proxy setting %@ cannot be read (%@), so the request is not sent.", variable, std::string(what)));
}

Error unsupported(const std::string& variable, const std::string& scheme) {
  return Error::withDescription(
      kProxySettingsErrorDomain, long(ProxySettingsError::UnsupportedKind),
      format("The proxy setting %@ names a proxy of the kind %@://, which is not supported (only http:// "
             "proxies are), so the request is not sent.",
             variable, scheme));
}

// Five digits at most, so stoi neither overflows nor throws; a sign is refused, and "0" and
// "65536" fall outside the range.
std::optional<int> portNumber(const std::string& text) {
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  const int port = std::stoi(text);
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

Result<ProxyServer> readProxySetting(const std::string& variable, const std::string& value) {
  std::string rest = value;
  // Without "://", the whole value is read as host and port, e.g. "proxy:3128".
  if (const size_t sep = value.find("://"); sep != std::string::npos) {
    const std::string scheme = value.substr(0, sep);
    if (!isSchemeName(scheme)) return unreadable(variable, "it does not begin with a scheme such as http://");
    if (asciiLower(scheme) != "http") return unsupported(variable, asciiLower(scheme));
    rest = value.substr(sep + 3);
  }
  const size_t at = rest.rfind('@');
  if (const auto bad = std::find_if(rest.begin(), rest.end(), isBlankOrControl); bad != rest.end()) {
    // A blank before the last '@' lies in the login, so the message points at %20 instead.
    if (at != std::string::npos && size_t(bad - rest.begin()) < at)
      return unreadable(variable, "its login holds a space or a control character; a space is written %20");
    return unreadable(variable, "it holds a space or a control character");
  }
  const size_t end = rest.find_first_of("/?#");
  // Only a lone trailing "/" may follow: "proxy:3128/" passes, while "proxy:3128/x" and "proxy?x"
  // fail.
  if (end != std::string::npos && rest.compare(end, std::string::npos, "/") != 0)
    return unreadable(variable, "it holds more than a host and a port");
  std::string hostPort = rest.substr(0, end);
  ProxyServer server;
  if (const size_t login = hostPort.rfind('@'); login != std::string::npos) {
    const std::string info = hostPort.substr(0, login);
    // The first ':' ends the user, so a password may hold ':'.
    const size_t colon = info.find(':');
    server.user = info.substr(0, colon);
    if (colon != std::string::npos) server.password = info.substr(colon + 1);
    if (!server.login() && !server.user.empty())
      return unreadable(variable, "its login does not decode as percent-escaped UTF-8 text: \"@\" is written %40, \"%\" itself %25");
    hostPort.erase(0, login + 1);
  }
  std::string host = hostPort;
  std::optional<std::string> portText;
  if (!hostPort.empty() && hostPort.front() == '[') {
    const size_t close = hostPort.find(']');
    in6_addr address{};
    host = hostPort.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (close == std::string::npos || inet_pton(AF_INET6, host.c_str(), &address) != 1)
      return unreadable(variable, "its host in brackets is not an IPv6 address");
    const std::string after = hostPort.substr(close + 1);
    // After ']' only ":port" may come; "[::1]x" is refused.
    if (!after.empty() && after.front() != ':') return unreadable(variable, "it holds more than a host and a port");
    if (!after.empty()) portText = after.substr(1);
  } else if (const size_t colon = hostPort.find(':'); colon != std::string::npos) {
    host = hostPort.substr(0, colon);
    portText = hostPort.substr(colon + 1);
  }
  // An IPv6 literal without brackets lands here: in "::1:8080" the first ':' leaves the port text
  // ":1:8080".
  if (portText && portText->find(':') != std::string::npos)
    return unreadable(variable, "it holds more than a host and a port");
  if (host.empty()) return unreadable(variable, "it names no host");
  server.host = asciiLower(host);
  server.port = kDefaultProxyPort;
  // An empty port, as in "proxy:", keeps 8080.
  if (portText && !portText->empty()) {
    const auto port = portNumber(*portText);
    if (!port) return unreadable(variable, "its port is not a number from 1 to 65535");
    server.port = *port;
  }
  return server;
}

}  // namespace plat::detail
