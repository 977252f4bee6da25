#pragma once
// A proxy on loopback that wants a login, as people meet one behind a
// company's gate: every request (a CONNECT, or a plain request in absolute
// form) is answered 407 until it carries the right "Proxy-Authorization"
// for its user and password: Basic, or Digest (MD5, qop "auth") checked as
// a proxy checks it, for the request's own method and target. Let in, a
// CONNECT opens the tunnel (to `tunnelTo` when set: a service no one else
// can reach); a plain request is answered by the handler given (a 200
// "proxied <target>" when none). Every request is recorded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/net/LoopbackHttpServer.h"

namespace vxtest {

class LoginProxy {
 public:
  enum class Scheme : uint8_t { Basic, Digest };

  LoginProxy(Scheme scheme, std::string user, std::string password, std::string tunnelTo = "",
             LoopbackHttpServer::Handler plain = nullptr);

  int port() const { return server_->port(); }
  // "http://user:password@127.0.0.1:<port>" as a proxy variable names it
  // (without user info when `withLogin` is false).
  std::string variable(bool withLogin = true) const;
  std::vector<LoopbackRequest> requests() const { return server_->requests(); }
  // Requests it let in.
  size_t admitted() const;

 private:
  bool loggedIn(const LoopbackRequest& request) const;

  Scheme scheme_;
  std::string user_, password_, tunnelTo_;
  LoopbackHttpServer::Handler plain_;
  std::unique_ptr<LoopbackHttpServer> server_;
};

}  // namespace vxtest
