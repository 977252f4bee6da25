/*
 * Saves each of the six proxy variables, clears them all, then sets only the lower-case forms for
 * the non-empty values given; the destructor puts back each saved value or unsets the name.
 */
#include "support/net/ProxyVariables.h"

#include <cstdlib>
#include <iterator>

namespace vxtest {
namespace {

// Entry i here pairs with saved_[i] in both the constructor and the destructor, so the order must
// not change between them.
constexpr const char* kProxyNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy",
                                       "NO_PROXY"};

}  // namespace

ProxyVariables::ProxyVariables(const std::string& http, const std::string& https, const std::string& noProxy) {
  for (const char* name : kProxyNames) {
    const char* v = std::getenv(name);
    saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    unsetenv(name);
  }
  if (!http.empty()) setenv("http_proxy", http.c_str(), 1);
  if (!https.empty()) setenv("https_proxy", https.c_str(), 1);
  if (!noProxy.empty()) setenv("no_proxy", noProxy.c_str(), 1);
}

ProxyVariables::~ProxyVariables() {
  for (size_t i = 0; i < std::size(kProxyNames); ++i) {
    if (saved_[i])
      setenv(kProxyNames[i], saved_[i]->c_str(), 1);
    else
      unsetenv(kProxyNames[i]);
  }
}

}  // namespace vxtest
