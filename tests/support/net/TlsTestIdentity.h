#pragma once
// A key and a self-signed certificate made at test start (EC P-256, valid
// for one day, subject and alternative name one DNS name, "localhost"
// unless given, so a client that connects to 127.0.0.1 sees a host name
// mismatch; an IP address given as well is a second alternative name). The
// certificate is also written as PEM to a temporary file, to be given to a
// client as its only trust anchor.

#include <string>

#include "support/TestEnvironment.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace vxtest {

class TlsTestIdentity {
 public:
  explicit TlsTestIdentity(const std::string& dnsName = "localhost", const std::string& ipAddress = "");
  ~TlsTestIdentity();
  TlsTestIdentity(const TlsTestIdentity&) = delete;
  TlsTestIdentity& operator=(const TlsTestIdentity&) = delete;

  // A server context holding the key and certificate.
  SSL_CTX* serverContext() const { return ctx_; }
  const std::string& certificateFile() const { return certFile_; }

 private:
  TempDir dir_;
  std::string certFile_;
  SSL_CTX* ctx_ = nullptr;
};

}  // namespace vxtest
