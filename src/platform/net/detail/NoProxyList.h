#pragma once
// The hosts that are reached directly whatever the proxy variables say: this
// machine, and those a `no_proxy` list names. A host written as an address
// is read the way the resolver reads it (inet_aton's forms for IPv4:
// "167838211" and "0x0a.1.2.3" are 10.1.2.3), so the address compared is
// the one connected to. Pure functions of their arguments; any thread.

#include <string>

#include "platform/net/Url.h"

namespace plat::detail {

// `localhost`, or a loopback address in any spelling the resolver reads.
bool isLoopbackHost(const std::string& host);

// True when an entry of the comma-separated `noProxy` names `url`'s host
// (and port, when the entry gives one).
bool noProxyNames(const std::string& noProxy, const Url& url);

}  // namespace plat::detail
