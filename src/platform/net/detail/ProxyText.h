#pragma once
// One proxy variable's value read as the address of an http:// proxy:
// "[http://][user[:password]@]host[:port][/]", the scheme's name in any
// case, the login percent-encoded as a URL's user info is, the port 8080
// when none is given. Pure; any thread.

#include <string>

#include "platform/core/Result.h"
#include "platform/net/ProxySettings.h"

namespace plat::detail {

// The proxy `value` (blanks around it already trimmed, not empty) names.
// An error of `kProxySettingsErrorDomain` when it cannot be read or names
// another kind of proxy: its description is a sentence naming `variable`
// and what is wrong, and quotes nothing of the value but a scheme's name.
Result<ProxyServer> readProxySetting(const std::string& variable, const std::string& value);

}  // namespace plat::detail
