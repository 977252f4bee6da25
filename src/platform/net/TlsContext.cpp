#include "platform/net/TlsContext.h"

#include <openssl/ssl.h>

#include <map>
#include <mutex>
#include <utility>

namespace plat {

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
