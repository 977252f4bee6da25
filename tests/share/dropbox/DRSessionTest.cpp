#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/KeyedArchive.h"
#include "platform/store/Keychain.h"
#include "platform/store/SecretStore.h"
#include "platform/store/Settings.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "share/dropbox/DRKeychain.h"
#include "share/dropbox/DRSession.h"
#include "support/TestEnvironment.h"

namespace {

using namespace share::dropbox;

class DRSessionTest : public vxtest::VexloTest {
 protected:
  DRSessionTest() {
    setenv("VEXLO_SETTING_DropboxAppKey", "key", 1);
    setenv("VEXLO_SETTING_OpenableURLSchemes", "", 1);
    plat::Settings::setShared(nullptr);
    previousApp_ = plat::Application::setShared(std::make_shared<plat::Application>());
  }
  ~DRSessionTest() override {
    unsetenv("VEXLO_SETTING_DropboxAppKey");
    unsetenv("VEXLO_SETTING_OpenableURLSchemes");
    plat::Settings::setShared(nullptr);
    plat::Application::setShared(previousApp_);
  }

  std::shared_ptr<DRSession> session() { return std::make_shared<DRSession>("key", "secret", "dropbox", keychain); }
  // The stored record, read back the way a later run would.
  plat::Value record() {
    auto item = keychain->find({plat::KeychainClass::GenericPassword, {{plat::keychain::kService, DRKeychain::serviceName()}}});
    if (!item) return {};
    auto v = plat::KeyedArchive::unarchive(item->data.str());
    return v ? *v : plat::Value("damaged");
  }
  void store(const plat::Dictionary& r) { ASSERT_TRUE(DRKeychain(keychain).setCredentials(r)); }
  // Starts a link as the share screen would: the web route, the nonce kept.
  std::string startLink(DRSession& s) {
    auto root = std::make_shared<plat::ViewController>();
    s.linkFromController(*root);
    return plat::UserDefaults::standard().objectForKey("dropbox.sync.nonce").asString();
  }

  std::shared_ptr<plat::SecretStore> secrets = std::make_shared<plat::SecretStore>(env.root() + "/test-secrets");
  std::shared_ptr<plat::Keychain> keychain = std::make_shared<plat::Keychain>(*secrets);
  std::shared_ptr<plat::Application> previousApp_;
};

TEST_F(DRSessionTest, StoredTokensMigrateToTheCurrentRecord) {
  // Version 1: one token of a user whose id was never recorded.
  store({{"kOCOAuthCredentialConsumerKey", "key"},
         {"DRCredentialVersion", 1},
         {"kOCOAuthCredentialAccessToken", "t1"},
         {"kOCOAuthCredentialAccessTokenSecret", "s1"}});
  auto s = session();
  EXPECT_TRUE(s->isLinked());
  EXPECT_EQ(s->userIds(), std::vector<std::string>{"unknown"});
  EXPECT_EQ(s->credentialStoreForUserId(std::string("unknown"))->accessToken(), "t1");
  plat::Value r = record();
  EXPECT_EQ(r["DRCredentialVersion"], plat::Value(3));
  EXPECT_EQ(r["kDRDropboxUserCredentials"].asArray().at(0)["kOCOAuthCredentialAccessTokenSecret"], plat::Value("s1"));
  // A real user replaces the placeholder.
  s->updateAccessToken("t2", "s2", "42");
  EXPECT_EQ(s->userIds(), std::vector<std::string>{"42"});
  EXPECT_EQ(session()->credentialStoreForUserId(std::string("42"))->accessTokenSecret(), "s2");

  // Nothing of the tokens is in the defaults; the legacy entries are read once and dropped.
  auto& defaults = plat::UserDefaults::standard();
  defaults.setObject(plat::Dictionary{{"kOCOAuthCredentialConsumerKey", "key"},
                                      {"kDRDropboxUserCredentials",
                                       plat::Array{plat::Dictionary{{"kDRDropboxUserId", "7"},
                                                                    {"kOCOAuthCredentialAccessToken", "t7"},
                                                                    {"kOCOAuthCredentialAccessTokenSecret", "s7"}}}}},
                     "kDRDropboxSavedCredentials");
  auto withLegacy = session();
  EXPECT_EQ(withLegacy->credentialStoreForUserId(std::string("7"))->accessToken(), "t7");
  EXPECT_TRUE(defaults.objectForKey("kDRDropboxSavedCredentials").isNull());
  EXPECT_EQ(record()["kDRDropboxUserCredentials"].asArray().size(), 2u);

  withLegacy->unlinkAll();
  EXPECT_FALSE(session()->isLinked());
  EXPECT_TRUE(record().isNull());
}

TEST_F(DRSessionTest, RecordOfAnotherAppKeyIsDeleted) {
  store({{"kOCOAuthCredentialConsumerKey", "other"}, {"DRCredentialVersion", 3}, {"kDRDropboxUserCredentials", plat::Array{}}});
  EXPECT_FALSE(session()->isLinked());
  EXPECT_TRUE(record().isNull());
}

// A record that does not read back is reported and kept: linking again
// holds the tokens in memory and never writes over it.
TEST_F(DRSessionTest, DamagedRecordIsNeverOverwritten) {
  plat::KeychainItem damaged{plat::KeychainClass::GenericPassword,
                             {{plat::keychain::kService, DRKeychain::serviceName()}},
                             plat::Data(std::string("not an archive"))};
  ASSERT_EQ(keychain->add(damaged), plat::KeychainStatus::Success);
  auto s = session();
  EXPECT_FALSE(s->isLinked());
  s->updateAccessToken("t", "s", "1");
  EXPECT_TRUE(s->isLinked());
  EXPECT_EQ(record(), plat::Value("damaged"));
}

TEST_F(DRSessionTest, CallbacksAreTakenOnlyForThisProcesssLink) {
  auto s = session();
  const std::string connect = "db-key://1/connect?oauth_token=tok&oauth_token_secret=sec%20ret&uid=9&state=";
  // No link was started: a callback, even one carrying a stored nonce, is refused.
  plat::UserDefaults::standard().setObject("planted", "dropbox.sync.nonce");
  EXPECT_FALSE(s->handleOpenURL(connect + "planted"));
  EXPECT_FALSE(s->isLinked());

  struct Case {
    std::string url;
    bool accepted;
  };
  std::string nonce = startLink(*s);
  ASSERT_EQ(nonce.size(), 36u);
  for (const Case& c : {Case{"db-key://2/connect?state=" + nonce, false}, Case{"db-other://1/connect?state=" + nonce, false},
                        Case{"db-key://1/cancel", false}}) {
    EXPECT_EQ(s->handleOpenURL(c.url), c.accepted) << c.url;
  }
  // The cancel ended the link: its nonce no longer opens it.
  EXPECT_FALSE(s->handleOpenURL(connect + nonce));
  nonce = startLink(*s);
  EXPECT_FALSE(s->handleOpenURL(connect + "wrong"));
  EXPECT_FALSE(s->handleOpenURL(connect + nonce));  // the nonce went with the failed check
  EXPECT_FALSE(s->isLinked());

  nonce = startLink(*s);
  EXPECT_TRUE(s->handleOpenURL(connect + nonce));
  EXPECT_TRUE(s->isLinked());
  EXPECT_EQ(s->credentialStoreForUserId(std::string("9"))->accessTokenSecret(), "sec ret");
  EXPECT_FALSE(s->handleOpenURL(connect + nonce));
  EXPECT_EQ(record()["DRCredentialVersion"], plat::Value(3));
}

TEST_F(DRSessionTest, LinkRoutes) {
  // Without the configured key the scheme cannot reach the session: no screen.
  auto other = std::make_shared<DRSession>("unconfigured", "secret", "dropbox", keychain);
  auto root = std::make_shared<plat::ViewController>();
  other->linkFromController(*root);
  EXPECT_FALSE(root->presentedViewController());

  // With the Dropbox application openable it gets k, s, state and the user.
  setenv("VEXLO_SETTING_OpenableURLSchemes", "dbapi-2", 1);
  plat::Settings::setShared(nullptr);
  auto s = session();
  s->linkUserId(std::string("77"), *root);
  auto& opened = plat::Application::shared().openedURLs();
  ASSERT_EQ(opened.size(), 1u);
  const std::string nonce = plat::UserDefaults::standard().objectForKey("dropbox.sync.nonce").asString();
  // "s": the last four bytes of SHA-1("secret") as hexadecimal.
  EXPECT_EQ(opened[0], "dbapi-2://1/connect?k=key&s=663f05f4&state=" + nonce + "&u=77");
  EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
