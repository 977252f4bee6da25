#include "support/net/LoginProxy.h"

#include <map>

#include "platform/core/Digest.h"
#include "platform/net/HttpAuthentication.h"

namespace vxtest {
namespace {

constexpr const char* kRealm = "gate";
constexpr const char* kNonce = "5e7f0a";

// `key="value"` and `key=value` pairs of a Digest answer.
std::map<std::string, std::string> digestFields(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
    const size_t eq = text.find('=', i);
    if (eq == std::string::npos) break;
    const std::string key = text.substr(i, eq - i);
    i = eq + 1;
    std::string value;
    if (i < text.size() && text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      value = text.substr(i + 1, close - i - 1);
      i = close == std::string::npos ? text.size() : close + 1;
    } else {
      const size_t comma = text.find(',', i);
      value = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
      i = comma == std::string::npos ? text.size() : comma;
    }
    out[key] = value;
  }
  return out;
}

}  // namespace

LoginProxy::LoginProxy(Scheme scheme, std::string user, std::string password, std::string tunnelTo,
                       LoopbackHttpServer::Handler plain)
    : scheme_(scheme),
      user_(std::move(user)),
      password_(std::move(password)),
      tunnelTo_(std::move(tunnelTo)),
      plain_(std::move(plain)) {
  server_ = std::make_unique<LoopbackHttpServer>([this](const LoopbackRequest& r) {
    if (!loggedIn(r)) {
      auto challenge = LoopbackResponse::text("who are you", 407);
      challenge.headers.emplace_back("Proxy-Authenticate",
                                     scheme_ == Scheme::Basic
                                         ? std::string("Basic realm=\"") + kRealm + "\""
                                         : std::string("Digest realm=\"") + kRealm + "\", qop=\"auth\", nonce=\"" +
                                               kNonce + "\", opaque=\"op\"");
      return challenge;
    }
    if (r.method == "CONNECT") {
      LoopbackResponse open;
      open.tunnel = true;
      open.tunnelTo = tunnelTo_;
      return open;
    }
    return plain_ ? plain_(r) : LoopbackResponse::text("proxied " + r.target);
  });
}

std::string LoginProxy::variable(bool withLogin) const {
  return "http://" + (withLogin ? user_ + ":" + password_ + "@" : std::string()) + "127.0.0.1:" +
         std::to_string(port());
}

size_t LoginProxy::admitted() const {
  size_t n = 0;
  for (const auto& r : requests()) n += loggedIn(r) ? 1 : 0;
  return n;
}

bool LoginProxy::loggedIn(const LoopbackRequest& r) const {
  const std::string answer = r.header("Proxy-Authorization");
  if (scheme_ == Scheme::Basic) return answer == plat::HttpAuthentication::basicHeaderValue(user_, password_);
  if (answer.rfind("Digest ", 0) != 0) return false;
  auto f = digestFields(answer.substr(7));
  if (f["username"] != user_ || f["realm"] != kRealm || f["nonce"] != kNonce || f["uri"] != r.target) return false;
  const std::string ha1 = plat::md5Hex(user_ + ":" + kRealm + ":" + password_);
  const std::string ha2 = plat::md5Hex(r.method + ":" + r.target);
  const std::string expected =
      f["qop"].empty() ? plat::md5Hex(ha1 + ":" + kNonce + ":" + ha2)
                       : plat::md5Hex(ha1 + ":" + kNonce + ":" + f["nc"] + ":" + f["cnonce"] + ":" + f["qop"] + ":" + ha2);
  return f["response"] == expected;
}

}  // namespace vxtest
