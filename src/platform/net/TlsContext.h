#pragma once
// Shared OpenSSL client contexts, one per trust setting, made on first use
// and kept for the life of the process (loading the trust store is the
// expensive part of a TLS connection), and the socket layer every TLS
// session of the program writes through. Thread-safe.

#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace plat {

class TlsContext {
 public:
  // A client context that verifies peers against `trustFile` (PEM; empty:
  // the system store), or one that does not verify at all.
  static SSL_CTX* client(bool verifyPeer, const std::string& trustFile);
  // Gives `ssl` the connected socket `fd` (not closed with the session).
  // Its writes never raise SIGPIPE: a peer that has hung up makes them fail
  // with EPIPE, as the plain sockets' sends (MSG_NOSIGNAL) do. False when
  // OpenSSL cannot make the layer.
  [[nodiscard]] static bool attachSocket(SSL* ssl, int fd);
};

}  // namespace plat
