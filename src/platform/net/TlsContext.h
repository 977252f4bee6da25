#pragma once
// Shared OpenSSL client contexts, one per trust setting, made on first use
// and kept for the life of the process (loading the trust store is the
// expensive part of a TLS connection). Thread-safe.

#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace plat {

class TlsContext {
 public:
  // A client context that verifies peers against `trustFile` (PEM; empty:
  // the system store), or one that does not verify at all.
  static SSL_CTX* client(bool verifyPeer, const std::string& trustFile);
};

}  // namespace plat
