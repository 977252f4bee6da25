#pragma once
// A loopback HTTPS stand-in for the Dropbox web interface (certificate for
// "localhost", trusted by the session alone), with the client's settings
// pointing all three hosts at it for the fixture's lifetime.

#include <stdlib.h>

#include <memory>
#include <string>

#include "platform/store/Keychain.h"
#include "platform/store/SecretStore.h"
#include "platform/store/Settings.h"
#include "share/dropbox/DRSession.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/TlsTestIdentity.h"

namespace vxtest {

class DropboxTestService {
 public:
  explicit DropboxTestService(const std::string& root)
      : server_(nullptr, &identity_),
        secrets_(std::make_shared<plat::SecretStore>(root + "/dropbox-secrets")),
        keychain_(std::make_shared<plat::Keychain>(*secrets_)) {
    const std::string host = "localhost:" + std::to_string(server_.port());
    for (const char* key : {"DropboxApiHost", "DropboxContentHost", "DropboxWebHost"})
      setenv(plat::Settings::environmentName(key).c_str(), host.c_str(), 1);
    setenv(plat::Settings::environmentName("DropboxAppKey").c_str(), "testkey", 1);
    plat::Settings::setShared(nullptr);
  }
  ~DropboxTestService() {
    for (const char* key : {"DropboxApiHost", "DropboxContentHost", "DropboxWebHost", "DropboxAppKey"})
      unsetenv(plat::Settings::environmentName(key).c_str());
    plat::Settings::setShared(nullptr);
  }

  // A session of the app "testkey"/"testsecret" that trusts this server.
  std::shared_ptr<share::dropbox::DRSession> session() {
    auto s = std::make_shared<share::dropbox::DRSession>("testkey", "testsecret", "dropbox", keychain_);
    plat::HttpStreamOptions options;
    options.trustedCertificatesFile = identity_.certificateFile();
    s->setConnectionOptions(options);
    return s;
  }
  LoopbackHttpServer& server() { return server_; }
  std::string url(const std::string& path) const { return server_.url(path, "localhost"); }

 private:
  TlsTestIdentity identity_;
  LoopbackHttpServer server_;
  std::shared_ptr<plat::SecretStore> secrets_;
  std::shared_ptr<plat::Keychain> keychain_;
};

}  // namespace vxtest
