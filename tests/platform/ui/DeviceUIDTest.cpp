/*
 * Tests DeviceUID, which keeps a 40-hex-digit identifier in named persistent pasteboards ("slots")
 * shared with sibling apps, and a record in UserDefaults. The tests cover first creation, the
 * per-instance cache, adopting the identifier most slots agree on, a local identifier winning over
 * the slots, and opt-out persisting across instances. Each valueWithError call fills an Error
 * whose code and description say how the value was obtained. writeSibling fakes another app's slot
 * through DeviceUID's own _setDict.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Format.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/DeviceUID.h"
#include "platform/ui/Pasteboard.h"
#include "support/TestEnvironment.h"

namespace {

// A slot name is the prefix followed by the index. Slot 0 is expected to be named
// org.DeviceUID.slot.0.
std::string deviceUIDSlot(int i) { return plat::format("%@%d", plat::kDeviceUIDSlotPrefix, i); }

bool isDeviceUIDText(const std::string& s) {
  // Requires exactly 40 characters, all lowercase hex, so an uppercase digit fails the check.
  return s.size() == 40 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class DeviceUIDTest : public vxtest::VexloTest {
 protected:
  plat::UserDefaults& defaults() { return plat::UserDefaults::standard(); }
  // What a sibling app of the family leaves in a slot.
  void writeSibling(int slot, const std::string& uid, const std::string& app) {
    plat::DeviceUID::_setDict({{plat::kDeviceUIDKey, uid}, {plat::kDeviceUIDAppUIDKey, app}}, deviceUIDSlot(slot));
  }
};

TEST_F(DeviceUIDTest, FirstRunMakesAnIdentifierKeepsItInSlotZeroAndTheNextRunReadsIt) {
  plat::DeviceUID run1(defaults());
  plat::Error error;
  const std::string uid = run1.valueWithError(&error);
  EXPECT_TRUE(isDeviceUIDText(uid)) << uid;
  // Even success fills the Error, with domain org.DeviceUID and code Retrieved.
  EXPECT_EQ(error.domain(), "org.DeviceUID");
  EXPECT_EQ(error.code(), plat::DeviceUID::Retrieved);
  EXPECT_EQ(error.userInfo().at("description").asString(), "DeviceUID succesfully retrieved");

  auto record = defaults().dictionaryForKey("DeviceUID");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->at("DeviceUID").asString(), uid);
  EXPECT_EQ(record->at("DeviceUID_slot").asString(), "org.DeviceUID.slot.0");
  // The defaults record holds the identifier, its slot and a creation date. An opt-out date is
  // present only after opting out.
  EXPECT_TRUE(record->at("DeviceUID_createdTS").isDate());
  EXPECT_EQ(record->count("DeviceUID_optOutTS"), 0u);
  auto board = plat::Pasteboard::withName("org.DeviceUID.slot.0", false);
  ASSERT_TRUE(board);
  EXPECT_TRUE(board->isPersistent());
  EXPECT_EQ(plat::Value(plat::DeviceUID::_getDictFromPasteboard("org.DeviceUID.slot.0"))["DeviceUID"].asString(), uid);

  // Later requests of the run come from the cache, even when the slots change.
  writeSibling(0, std::string(40, 'a'), "other");
  // The cached value comes back despite slot 0 now naming another identifier. Code 0 marks a
  // cached read, as opposed to Retrieved.
  EXPECT_EQ(run1.valueWithError(&error), uid);
  EXPECT_EQ(error.code(), 0);
  EXPECT_EQ(error.userInfo().at("description").asString(), "DeviceUID in cache from first call");

  plat::DeviceUID run2(defaults());
  // A new instance reads the stored identifier back, since run1's cache is not shared with it.
  EXPECT_EQ(run2.value(), uid);
}

TEST_F(DeviceUIDTest, ANewAppTakesTheIdentifierMostSlotsHoldAndTheFirstFreeSlot) {
  const std::string common(40, 'c'), rare(40, 'd');
  writeSibling(0, rare, "a");
  writeSibling(2, common, "b");
  writeSibling(3, common, "c");
  // An unreadable slot counts as free.
  plat::Pasteboard::withName(deviceUIDSlot(1), true)->setData(plat::Data(std::string("garbage")), "org.DeviceUID");

  // Slots 2 and 3 hold common and slot 0 holds rare, so common wins two to one. Unreadable slot 1
  // is the lowest free slot, so the new app's record goes there.
  plat::DeviceUID run(defaults());
  plat::Error error;
  EXPECT_EQ(run.valueWithError(&error), common);
  EXPECT_EQ(error.code(), plat::DeviceUID::Retrieved);
  EXPECT_EQ(plat::Value(plat::DeviceUID::_getDictFromPasteboard(deviceUIDSlot(1)))["DeviceUID"].asString(), common);
  EXPECT_EQ(defaults().dictionaryForKey("DeviceUID")->at("DeviceUID_slot").asString(), deviceUIDSlot(1));
}

TEST_F(DeviceUIDTest, ALocalIdentifierThatDiffersFromTheSlotsWinsAndReportsTheDiscrepancy) {
  const std::string local(40, 'e'), others(40, 'f');
  // The local record names slot 7, which is empty, while slots 0 and 1 agree on a different
  // identifier.
  defaults().setObject(plat::Dictionary{{"DeviceUID", local}, {"DeviceUID_slot", deviceUIDSlot(7)}}, "DeviceUID");
  writeSibling(0, others, "a");
  writeSibling(1, others, "b");

  plat::DeviceUID run(defaults());
  plat::Error error;
  EXPECT_EQ(run.valueWithError(&error), local);
  // The local value is returned with code Discrepancy rather than Retrieved.
  EXPECT_EQ(error.code(), plat::DeviceUID::Discrepancy);
  // The app keeps its own slot: no second one is taken.
  EXPECT_FALSE(plat::Pasteboard::withName(deviceUIDSlot(2), false));
}

TEST_F(DeviceUIDTest, OptOutHoldsAgainstTheAppsOwnOlderSlotUntilUndone) {
  defaults().setObject(std::string("app-1"), "DeviceUID_appUID");
  // A first instance creates the identifier under app id app-1, leaving this app's record in slot
  // 0.
  const std::string uid = plat::DeviceUID(defaults()).value();

  plat::DeviceUID run(defaults());
  run.setOptOut(true);
  plat::Error error;
  // While opted out, the value is forty zeros.
  EXPECT_EQ(run.valueWithError(&error), std::string(40, '0'));
  EXPECT_EQ(error.code(), plat::DeviceUID::OptedOut);
  EXPECT_NE(error.userInfo().at("description").asString().find("Application with unique id app-1 is opted-out"),
            std::string::npos);

  // Slot 0 still holds this app's record from before the opt-out, without
  // an opt-out date; it must not opt the app back in.
  ASSERT_EQ(plat::Value(plat::DeviceUID::_getDictFromPasteboard(deviceUIDSlot(0)))["DeviceUID_appUID"].asString(),
            "app-1");
  plat::DeviceUID nextRun(defaults());
  // A fresh instance must still read the opt-out from defaults, despite slot 0's older record.
  EXPECT_EQ(nextRun.valueWithError(&error), std::string(40, '0'));
  EXPECT_EQ(error.code(), plat::DeviceUID::OptedOut);

  nextRun.setOptOut(false);
  // Undoing the opt-out restores the original identifier rather than making a new one, and later
  // instances see it too.
  EXPECT_EQ(nextRun.valueWithError(&error), uid);
  EXPECT_EQ(error.code(), plat::DeviceUID::Retrieved);
  EXPECT_EQ(plat::DeviceUID(defaults()).value(), uid);
}

TEST(DeviceUIDFreshTest, FreshIdentifiersAreFortyHexDigitsAndDiffer) {
  const std::string a = plat::DeviceUID::_generateFreshDeviceUID();
  const std::string b = plat::DeviceUID::_generateFreshDeviceUID();
  EXPECT_TRUE(isDeviceUIDText(a)) << a;
  EXPECT_TRUE(isDeviceUIDText(b)) << b;
  // Two calls must give different, well-formed identifiers.
  EXPECT_NE(a, b);
}

}  // namespace
