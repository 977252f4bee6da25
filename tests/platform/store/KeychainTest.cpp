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

// The generic-password calls the program's token helpers use: items of
// the shape they always stored read back, a set replaces or adds, a remove
// of nothing is no error, and a store that cannot be read is an error, not
// an absent item.
TEST(Keychain, GenericPasswordsFindSetAndRemoveAsResults) {
  vxtest::TempDir dir;
  plat::SecretStore store(dir.file("secrets"));
  Keychain keychain(store);
  // An item as an earlier version kept it, with an attribute of its own.
  KeychainItem stored = generic("com.vexlo.flickr", "FlickrOAuthToken", "ACC2");
  stored.attributes["generic"] = plat::Data(std::string("FlickrOAuthToken"));
  ASSERT_EQ(keychain.add(stored), KeychainStatus::Success);
  auto found = keychain.findGenericPassword("com.vexlo.flickr", "FlickrOAuthToken");
  ASSERT_TRUE(found.ok());
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->str(), "ACC2");
  EXPECT_FALSE(keychain.findGenericPassword("com.vexlo.flickr", "other")->has_value());

  // Set replaces the data in place, keeping the item's other attributes.
  ASSERT_TRUE(keychain.setGenericPassword("com.vexlo.flickr", "FlickrOAuthToken", plat::Data(std::string("ACC3"))).ok());
  std::vector<KeychainItem> items;
  ASSERT_EQ(keychain.copyMatching({KeychainClass::GenericPassword, {}}, items), KeychainStatus::Success);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].data.str(), "ACC3");
  EXPECT_EQ(items[0].attributes.count("generic"), 1u);
  // ...or adds the item, with the attributes given; no account is none stored.
  ASSERT_TRUE(keychain.setGenericPassword("app.dropbox.auth", "", plat::Data(std::string("record")),
                                          {{kc::kAccessible, Value("afterFirstUnlock")}})
                  .ok());
  ASSERT_EQ(keychain.copyMatching({KeychainClass::GenericPassword, {{kc::kService, Value("app.dropbox.auth")}}}, items),
            KeychainStatus::Success);
  EXPECT_EQ(items[0].attributes,
            (Dictionary{{kc::kService, Value("app.dropbox.auth")}, {kc::kAccessible, Value("afterFirstUnlock")}}));
  EXPECT_EQ((*keychain.findGenericPassword("app.dropbox.auth"))->str(), "record");

  EXPECT_TRUE(keychain.removeGenericPassword("com.vexlo.flickr", "FlickrOAuthToken").ok());
  EXPECT_TRUE(keychain.removeGenericPassword("com.vexlo.flickr", "FlickrOAuthToken").ok()) << "nothing to remove";
  EXPECT_FALSE(keychain.findGenericPassword("com.vexlo.flickr", "FlickrOAuthToken")->has_value());

  // A damaged store: every call is an error naming the status, and nothing is written.
  plat::SecretStore damaged(dir.file("damaged"));
  ASSERT_TRUE(damaged.set("keychain", "items", plat::Data(std::string("VXKA\x01\x08\x05", 7))).ok());
  Keychain broken(damaged);
  auto read = broken.findGenericPassword("s", "a");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().domain(), plat::kKeychainErrorDomain);
  EXPECT_EQ(read.error().code(), static_cast<long>(KeychainStatus::NotAvailable));
  EXPECT_FALSE(broken.setGenericPassword("s", "a", plat::Data(std::string("x"))).ok());
  EXPECT_FALSE(broken.removeGenericPassword("s", "a").ok());
  EXPECT_EQ(damaged.get("keychain", "items")->str(), std::string("VXKA\x01\x08\x05", 7));
}

}  // namespace
