// `no_proxy` is read as people write it for curl and wget: `*`, names and
// dotted suffixes (".corp", "corp", "corp."), IPv4 and IPv6 literals with or
// without brackets, each optionally with a port, and address blocks in CIDR
// form ("10.0.0.0/8", "fd00::/8"). Addresses are compared as addresses, names
// as names: "127.example.test" is a name like any other.
#include "platform/net/detail/NoProxyList.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/core/Ascii.h"

namespace plat::detail {
namespace {

std::string lowerWithoutFinalDot(std::string s) {
  s = asciiLower(std::move(s));
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The address a literal host names, as 16 bytes (IPv4 as IPv4-mapped IPv6);
// nothing for a name. IPv4 in every form inet_aton takes, as the resolver
// does before it ever asks for a name.
std::optional<in6_addr> literalAddress(const std::string& host) {
  in6_addr a6{};
  in_addr a4{};
  if (inet_pton(AF_INET6, host.c_str(), &a6) == 1) return a6;
  if (host.empty() || inet_aton(host.c_str(), &a4) == 0) return std::nullopt;
  a6.s6_addr[10] = a6.s6_addr[11] = 0xFF;
  std::memcpy(a6.s6_addr + 12, &a4, 4);
  return a6;
}

// The first `bits` bits of `a` and `b` are the same.
bool samePrefix(const in6_addr& a, const in6_addr& b, int bits) {
  const int whole = bits / 8, rest = bits % 8;
  if (std::memcmp(a.s6_addr, b.s6_addr, size_t(whole)) != 0) return false;
  if (rest == 0) return true;
  const auto mask = static_cast<uint8_t>(0xFF << (8 - rest));
  return (a.s6_addr[whole] & mask) == (b.s6_addr[whole] & mask);
}

struct NoProxyEntry {
  std::string host;
  std::optional<int> port;
  // A block's prefix length in bits of the 16-byte form; -1 for a bad one.
  std::optional<int> prefix;
};

// "[::1]:8080", "::1", "10.0.0.1:80", ".corp.", "corp", "10.0.0.0/8",
// "[fd00::]/8": host, port and block length.
NoProxyEntry splitEntry(std::string entry) {
  NoProxyEntry e;
  std::optional<std::string> prefixText;
  if (size_t slash = entry.rfind('/'); slash != std::string::npos) {
    prefixText = entry.substr(slash + 1);
    entry.erase(slash);
  }
  std::string portText;
  if (!entry.empty() && entry.front() == '[') {
    size_t close = entry.find(']');
    e.host = entry.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (close != std::string::npos && close + 1 < entry.size() && entry[close + 1] == ':')
      portText = entry.substr(close + 2);
  } else if (size_t colon = entry.find(':'); colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos) {
    e.host = entry.substr(0, colon);
    portText = entry.substr(colon + 1);
  } else {
    e.host = entry;  // a name, or an IPv6 literal without brackets
  }
  if (!portText.empty()) e.port = std::atoi(portText.c_str());
  if (prefixText) {
    const std::string& t = *prefixText;
    const bool digits = !t.empty() && t.size() <= 3 &&
                        std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    e.prefix = digits ? std::atoi(t.c_str()) : -1;
  }
  return e;
}

bool addressMatches(const NoProxyEntry& e, const in6_addr& entry, const in6_addr& host) {
  if (!e.prefix) return std::memcmp(&entry, &host, sizeof(in6_addr)) == 0;
  // An IPv4 block counts its bits after the 96 of the mapped form.
  const bool v4 = IN6_IS_ADDR_V4MAPPED(&entry) && e.host.find(':') == std::string::npos;
  const int limit = v4 ? 32 : 128;
  if (*e.prefix < 0 || *e.prefix > limit) return false;
  return samePrefix(entry, host, *e.prefix + (v4 ? 96 : 0));
}

bool entryMatches(const std::string& text, const Url& url) {
  NoProxyEntry e = splitEntry(text);
  if (e.port && *e.port != url.port()) return false;
  const std::string host = url.hostName();
  auto entryAddress = literalAddress(e.host);
  auto hostAddress = literalAddress(host);
  if (entryAddress || hostAddress) return entryAddress && hostAddress && addressMatches(e, *entryAddress, *hostAddress);
  if (e.prefix) return false;  // a block of names means nothing
  std::string name = e.host;
  if (!name.empty() && name.front() == '.') name.erase(0, 1);
  name = lowerWithoutFinalDot(name);
  if (name.empty()) return false;  // "" and "." name no host
  const std::string h = lowerWithoutFinalDot(host);
  return h == name ||
         (h.size() > name.size() && h.compare(h.size() - name.size(), name.size(), name) == 0 &&
          h[h.size() - name.size() - 1] == '.');
}

}  // namespace

bool isLoopbackHost(const std::string& host) {
  if (lowerWithoutFinalDot(host) == "localhost") return true;
  auto a = literalAddress(host);
  if (!a) return false;
  return IN6_IS_ADDR_LOOPBACK(&*a) || (IN6_IS_ADDR_V4MAPPED(&*a) && a->s6_addr[12] == 127);
}

bool noProxyNames(const std::string& noProxy, const Url& url) {
  size_t i = 0;
  while (i <= noProxy.size()) {
    size_t j = noProxy.find(',', i);
    if (j == std::string::npos) j = noProxy.size();
    std::string entry = noProxy.substr(i, j - i);
    i = j + 1;
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.erase(0, 1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.pop_back();
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entryMatches(entry, url)) return true;
  }
  return false;
}

}  // namespace plat::detail
