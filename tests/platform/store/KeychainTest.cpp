#include "platform/store/Keychain.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/store/AtomicFile.h"
#include "platform/store/SecretStore.h"
#include "support/TestEnvironment.h"

namespace {

using plat::Dictionary;
using plat::Keychain;
using plat::KeychainClass;
using plat::KeychainItem;
using plat::KeychainQuery;
using plat::KeychainStatus;
using plat::Value;
namespace kc = plat::keychain;

KeychainItem generic(const std::string& service, const std::string& account, const std::string& secret) {
  return {KeychainClass::GenericPassword, {{kc::kService, Value(service)}, {kc::kAccount, Value(account)}},
          plat::Data(secret)};
}

KeychainItem internet(const std::string& account, const std::string& secret) {
  return {KeychainClass::InternetPassword,
          {{kc::kServer, Value("api.example.test")},
           {kc::kSecurityDomain, Value("www.example.test")},
           {kc::kAccount, Value(account)},
           {kc::kType, Value(1868658036)}},
          plat::Data(secret)};
}

TEST(Keychain, AddFindUpdateRemoveWithStatuses) {
  vxtest::TempDir dir;
  plat::SecretStore store(dir.file("secrets"));
  Keychain keychain(store);
  EXPECT_EQ(keychain.add(generic("app.dropbox.auth", "", "record")), KeychainStatus::Success);
  EXPECT_EQ(keychain.add(generic("app.dropbox.auth", "", "again")), KeychainStatus::DuplicateItem);
  EXPECT_EQ(keychain.add(generic("app.tally", "", "other")), KeychainStatus::Success);
  EXPECT_EQ(keychain.add(internet("oauth_token", "t1")), KeychainStatus::Success);
  EXPECT_EQ(keychain.add(internet("oauth_token_secret", "s1")), KeychainStatus::Success);
  // The same attributes in another class are another item.
  auto asInternet = generic("app.tally", "", "x");
  asInternet.itemClass = KeychainClass::InternetPassword;
  EXPECT_EQ(keychain.add(asInternet), KeychainStatus::Success);

  KeychainQuery byService{KeychainClass::GenericPassword, {{kc::kService, Value("app.dropbox.auth")}}};
  auto found = keychain.find(byService);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->data.str(), "record");
  std::vector<KeychainItem> all;
  EXPECT_EQ(keychain.copyMatching({KeychainClass::InternetPassword, {{kc::kServer, Value("api.example.test")}}}, all),
            KeychainStatus::Success);
  EXPECT_EQ(all.size(), 2u);
  // Matching is exact: no prefixes, no type conversion.
  EXPECT_EQ(keychain.copyMatching({KeychainClass::GenericPassword, {{kc::kService, Value("app")}}}, all),
            KeychainStatus::ItemNotFound);
  EXPECT_TRUE(all.empty());
  EXPECT_FALSE(keychain.find({KeychainClass::InternetPassword, {{kc::kType, Value("1868658036")}}}));

  EXPECT_EQ(keychain.update(byService, {}, plat::Data(std::string("record-2"))), KeychainStatus::Success);
  EXPECT_EQ(keychain.find(byService)->data.str(), "record-2");
  EXPECT_EQ(keychain.update(byService, {}), KeychainStatus::Param);
  EXPECT_EQ(keychain.update({KeychainClass::GenericPassword, {{kc::kService, Value("none")}}}, {{kc::kLabel, Value("l")}}),
            KeychainStatus::ItemNotFound);
  // Renaming onto another item's key is refused and changes nothing.
  EXPECT_EQ(keychain.update(byService, {{kc::kService, Value("app.tally")}}), KeychainStatus::DuplicateItem);
  EXPECT_EQ(keychain.find(byService)->data.str(), "record-2");

  KeychainQuery token{KeychainClass::InternetPassword, {{kc::kAccount, Value("oauth_token")}}};
  EXPECT_EQ(keychain.remove(token), KeychainStatus::Success);
  EXPECT_EQ(keychain.remove(token), KeychainStatus::ItemNotFound);

  // Everything is in the store's private file and reads back in a new process.
  struct stat st{};
  ASSERT_EQ(stat(dir.file("secrets").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  plat::SecretStore reopened(dir.file("secrets"));
  Keychain again(reopened);
  EXPECT_EQ(again.find(byService)->data.str(), "record-2");
  EXPECT_FALSE(again.find(token));
  EXPECT_TRUE(again.find({KeychainClass::InternetPassword, {{kc::kAccount, Value("oauth_token_secret")}}}));
}

// An item whose attributes could not be read back is refused, not stored.
TEST(Keychain, UnkeepableAttributesAreAParameterError) {
  vxtest::TempDir dir;
  plat::SecretStore store(dir.file("secrets"));
  Keychain keychain(store);
  Value deep;
  for (int i = 0; i < 100; ++i) deep = Value(plat::Array{deep});
  auto item = generic("s", "a", "x");
  item.attributes[kc::kLabel] = deep;
  EXPECT_EQ(keychain.add(item), KeychainStatus::Param);
  std::vector<KeychainItem> out;
  EXPECT_EQ(keychain.copyMatching({}, out), KeychainStatus::ItemNotFound);
}

// A damaged record answers NotAvailable and is left as it is, never replaced.
TEST(Keychain, DamagedRecordIsNotAvailableAndKept) {
  vxtest::TempDir dir;
  plat::SecretStore store(dir.file("secrets"));
  ASSERT_TRUE(store.set("keychain", "items", plat::Data(std::string("VXKA\x01\x08\x05", 7))).ok());
  Keychain keychain(store);
  EXPECT_EQ(keychain.add(generic("s", "a", "x")), KeychainStatus::NotAvailable);
  std::vector<KeychainItem> out;
  EXPECT_EQ(keychain.copyMatching({}, out), KeychainStatus::NotAvailable);
  EXPECT_EQ(keychain.remove({}), KeychainStatus::NotAvailable);
  EXPECT_EQ(store.get("keychain", "items")->str(), std::string("VXKA\x01\x08\x05", 7));
}

}  // namespace
