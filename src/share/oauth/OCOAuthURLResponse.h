#pragma once
// What a load of the OAuth facade received: the response head and the OAuth
// pairs read from its body (filled by the request loader).

#include <map>
#include <optional>
#include <string>

#include "platform/net/UrlResponse.h"

namespace share::oauth {

struct OCOAuthURLResponse {
  std::optional<plat::UrlResponse> urlResponse;
  std::map<std::string, std::string> oauthParameters;
};

}  // namespace share::oauth
