#include "platform/net/TlsContext.h"

#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <map>
#include <mutex>
#include <utility>

namespace plat {

namespace {

// OpenSSL's socket layer writes with write(), which raises SIGPIPE on a
// connection the peer has closed; this one is the same layer sending with
// MSG_NOSIGNAL.
int sendWithoutSignal(BIO* bio, const char* data, int length) {
  int fd = -1;
  BIO_get_fd(bio, &fd);
  BIO_clear_retry_flags(bio);
  const ssize_t sent = ::send(fd, data, size_t(length), MSG_NOSIGNAL);
  if (sent <= 0 && BIO_sock_should_retry(int(sent))) BIO_set_retry_write(bio);
  return int(sent);
}

BIO_METHOD* makeSocketMethod() {
  const BIO_METHOD* socket = BIO_s_socket();
  BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                    "socket without SIGPIPE");
  if (!method) return nullptr;
  BIO_meth_set_write(method, sendWithoutSignal);
  BIO_meth_set_read(method, BIO_meth_get_read(socket));
  BIO_meth_set_puts(method, BIO_meth_get_puts(socket));
  BIO_meth_set_ctrl(method, BIO_meth_get_ctrl(socket));
  BIO_meth_set_create(method, BIO_meth_get_create(socket));
  BIO_meth_set_destroy(method, BIO_meth_get_destroy(socket));
  return method;
}

}  // namespace

bool TlsContext::attachSocket(SSL* ssl, int fd) {
  // Made once and never freed: every session's layer refers to it.
  static BIO_METHOD* const method = makeSocketMethod();
  BIO* bio = method ? BIO_new(method) : nullptr;
  if (!bio) return false;
  BIO_set_fd(bio, fd, BIO_NOCLOSE);
  SSL_set_bio(ssl, bio, bio);
  return true;
}

SSL_CTX* TlsContext::client(bool verifyPeer, const std::string& trustFile) {
  static std::mutex mutex;
  // Never destroyed: contexts live as long as the process.
  static auto& contexts = *new std::map<std::pair<bool, std::string>, SSL_CTX*>();
  std::lock_guard<std::mutex> lock(mutex);
  auto key = std::make_pair(verifyPeer, verifyPeer ? trustFile : std::string());
  if (auto it = contexts.find(key); it != contexts.end()) return it->second;
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return nullptr;
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (verifyPeer) {
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    bool loaded = trustFile.empty() ? SSL_CTX_set_default_verify_paths(ctx) == 1
                                    : SSL_CTX_load_verify_locations(ctx, trustFile.c_str(), nullptr) == 1;
    (void)loaded;  // an empty store simply trusts nobody
  } else {
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
  }
  contexts.emplace(key, ctx);
  return ctx;
}

}  // namespace plat
