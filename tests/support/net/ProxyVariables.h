#pragma once
// The proxy variables of the process (`http_proxy`, `https_proxy`,
// `no_proxy` and their upper-case forms) set for as long as this object
// lives, and put back as they were after. Empty values are left unset. The
// environment is the process's: a test that uses this runs its loads only
// while it lives.

#include <optional>
#include <string>
#include <vector>

namespace vxtest {

class ProxyVariables {
 public:
  ProxyVariables(const std::string& http, const std::string& https, const std::string& noProxy = "");
  ~ProxyVariables();
  ProxyVariables(const ProxyVariables&) = delete;
  ProxyVariables& operator=(const ProxyVariables&) = delete;

 private:
  std::vector<std::optional<std::string>> saved_;
};

}  // namespace vxtest
