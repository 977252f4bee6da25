#pragma once
// The hosts that are reached directly whatever the proxy variables say: this
// machine, and those a `no_proxy` list names. Pure functions of their
// arguments; any thread.

#include <string>

#include "platform/net/Url.h"

namespace plat::detail {

// `localhost`, or a loopback address.
bool isLoopbackHost(const std::string& host);

// True when an entry of the comma-separated `noProxy` names `url`'s host
// (and port, when the entry gives one).
bool noProxyNames(const std::string& noProxy, const Url& url);

}  // namespace plat::detail
