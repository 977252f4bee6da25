/*
 * Exercises the agent's persistent stores and small helpers: keychain wrappers keyed by
 * identifier, keyed-archive objects in the keychain, the app cloud user ID in TallySharedData, the
 * heart-beat timer driven by the run loop's virtual clock, and the hashing, UUID and
 * percent-escape helpers. Keychain items outlive the wrapper objects, so one wrapper sees what
 * another wrote under the same identifier. The fixture destructor stops the heart beater and
 * clears the settings singleton, whose MAC switch one case turns off.
 */
#include <gtest/gtest.h>

#include "Hex.h"
#include "analytics/TallyGlobalVariableStorage.h"
#include "analytics/TallyHeartBeater.h"
#include "analytics/TallyKeychainWrapper.h"
#include "analytics/TallySharedData.h"
#include "analytics/TallyUtil.h"
#include "platform/core/NotificationCenter.h"
#include "support/TestEnvironment.h"

namespace analytics {
namespace {

using analytics_test::toHex;

class TallyStorageTest : public vxtest::VexloTest {
 protected:
  ~TallyStorageTest() override {
    TallyHeartBeater::cleanup();
    TallyGlobalVariableStorage::cleanup();
  }
};

TEST_F(TallyStorageTest, KeychainWrappersWithOneIdentifierShareItems) {
  // An empty identifier gives nullptr, so callers must check the result before using it.
  EXPECT_EQ(TallyKeychainWrapper::keychainWrapperWithIdentifier(""), nullptr);
  auto a = TallyKeychainWrapper::keychainWrapperWithIdentifier("com.x");
  auto b = TallyKeychainWrapper::keychainWrapperWithIdentifier("com.x");
  auto other = TallyKeychainWrapper::keychainWrapperWithIdentifier("com.y");
  EXPECT_EQ(a->identifier().substr(a->identifier().size() - 5), "com.x");
  EXPECT_GT(a->identifier().size(), 5u);  // the bundle identifier comes first
  EXPECT_TRUE(a->setString("one", "k"));
  // Wrappers created separately for the same identifier read and write the same items, while the
  // com.y wrapper sees none of them.
  EXPECT_EQ(b->stringForKey("k"), "one");
  EXPECT_FALSE(other->stringForKey("k").has_value());
  // Writing a key that has an item replaces its data.
  EXPECT_TRUE(b->setString("two", "k"));
  EXPECT_EQ(a->stringForKey("k"), "two");
  EXPECT_TRUE(a->updateValueData(plat::Data(std::string("three")), "k"));
  // updateValueData only changes an existing item; for a key that has no item it fails instead of
  // creating one.
  EXPECT_FALSE(a->updateValueData(plat::Data(std::string("x")), "absent"));
  // Writing under an empty key is refused.
  EXPECT_FALSE(a->setString("v", ""));
  EXPECT_EQ(a->stringForKey(""), "three");
  a->removeObjectForKey("k");
  // A removal made through one wrapper is seen through the other, because both address the same
  // stored item.
  EXPECT_FALSE(b->dataForKey("k").has_value());
}

TEST_F(TallyStorageTest, KeychainObjectsAreKeyedArchives) {
  auto agent = TallyKeychainWrapper::keychainWrapperWithIdentifier(TallyKeychainWrapper::kAgentIdentifier);
  // A null value is not stored, and setObject reports false.
  EXPECT_FALSE(agent->setObject(plat::Value(), "TallySessionTimestampKey"));
  // The date is written as a keyed archive and read back with its fraction of a second intact.
  ASSERT_TRUE(agent->setObject(plat::Date{1699999000.25}, "TallySessionTimestampKey"));
  auto back = agent->objectForKey("TallySessionTimestampKey");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->asDate(), (plat::Date{1699999000.25}));
  ASSERT_TRUE(agent->setString("not an archive", "TallySessionTimestampKey"));
  // Plain string data under the key is not an archive, so reading it as an object gives an empty
  // optional.
  EXPECT_FALSE(agent->objectForKey("TallySessionTimestampKey").has_value());
}

TEST_F(TallyStorageTest, TheObsoleteVendorIdentifierIsRemoved) {
  auto agent = TallyKeychainWrapper::keychainWrapperWithIdentifier(TallyKeychainWrapper::kAgentIdentifier);
  ASSERT_TRUE(agent->setString("OLD-IDFV", "TallyDataKey"));
  ASSERT_TRUE(agent->setString("date", "TallySessionTimestampKey"));
  // Only the TallyDataKey item is deleted; other items under the agent identifier are left as they
  // were.
  TallyUtil::cleanupStoredIdentifierForVendor();
  EXPECT_FALSE(agent->stringForKey("TallyDataKey").has_value());
  EXPECT_EQ(agent->stringForKey("TallySessionTimestampKey"), "date");
}

TEST_F(TallyStorageTest, AppCloudUserId) {
  auto& shared = TallySharedData::instance();
  EXPECT_FALSE(shared.storedAppCloudUserID().has_value());
  shared.storeAppCloudUserID("u-1");
  EXPECT_EQ(shared.storedAppCloudUserID(), "u-1");
  // Storing an empty string clears the ID, the same as storing nullopt does below.
  shared.storeAppCloudUserID("");
  EXPECT_FALSE(shared.storedAppCloudUserID().has_value());
  shared.storeAppCloudUserID("u-2");
  shared.storeAppCloudUserID(std::nullopt);
  EXPECT_FALSE(shared.storedAppCloudUserID().has_value());
}

TEST_F(TallyStorageTest, HeartBeatEverySecondUntilDestroyed) {
  int beats = 0;
  auto& center = plat::NotificationCenter::defaultCenter();
  plat::ObserverHandle observer(center, center.addObserver(TallyHeartBeater::kNotification, nullptr,
                                                           [&](const plat::Notification&) { ++beats; }));
  auto& beater = TallyHeartBeater::createAndStartInstance(1.0);
  // A second call returns the running instance and ignores its 5-second interval: over 3.5 s of
  // virtual time the 1-second beater posts three notifications.
  EXPECT_EQ(&TallyHeartBeater::createAndStartInstance(5.0), &beater);
  EXPECT_EQ(TallyHeartBeater::instance(), &beater);
  loop().advance(3.5);
  EXPECT_EQ(beats, 3);
  // After cleanup the timer no longer fires, so three more seconds add no beats, and instance()
  // returns nullptr.
  TallyHeartBeater::cleanup();
  loop().advance(3.0);
  EXPECT_EQ(beats, 3);
  EXPECT_EQ(TallyHeartBeater::instance(), nullptr);
}

TEST_F(TallyStorageTest, IdentifiersAndDigests) {
  EXPECT_EQ(toHex(TallyUtil::hashData(Bytes{'a', 'b', 'c'})), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // The MAC-based UID is checked only on machines that report a MAC; there it must equal hashData
  // of the MAC text's bytes.
  if (auto mac = TallyUtil::MACString()) {
    auto uid = TallyUtil::getMACUID();
    ASSERT_TRUE(uid.has_value());
    EXPECT_EQ(*uid, TallyUtil::hashData(Bytes(mac->begin(), mac->end())));
  }
  // With the MAC switch off, getMACUID gives nothing whatever hardware is present.
  TallyGlobalVariableStorage::sharedInstance().setMacAddressEnabled(false);
  EXPECT_FALSE(TallyUtil::getMACUID().has_value());

  std::string uuid = TallyUtil::generateCFUUID();
  EXPECT_EQ(uuid.size(), 36u);
  // The UUID text is 36 characters with no lowercase hex letters, and each call gives a new value.
  EXPECT_EQ(uuid.find_first_of("abcdef"), std::string::npos);
  EXPECT_NE(uuid, TallyUtil::generateCFUUID());
  std::string uid = TallyUtil::generateCFUUIDBasedUID();
  EXPECT_EQ(uid.substr(0, 2), "ID");
  // The based UID is "ID" followed by the UUID text: 2 + 36 = 38 characters.
  EXPECT_EQ(uid.size(), 38u);
}

TEST_F(TallyStorageTest, PercentEscapeHelpers) {
  // Space, ampersand, equals and slash are all escaped, and é becomes its two UTF-8 bytes, %C3%A9.
  EXPECT_EQ(TallyUtil::encodeToPercentEscapeString("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
  EXPECT_EQ(TallyUtil::decodeFromPercentEscapeString("a%20b%26c%3Dd%2F%C3%A9"), "a b&c=d/é");
  // A % that is not followed by two hex digits makes decoding fail with an empty optional.
  EXPECT_FALSE(TallyUtil::decodeFromPercentEscapeString("bad%zz").has_value());
}

}  // namespace
}  // namespace analytics
