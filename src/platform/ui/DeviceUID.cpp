// The local record in the user defaults is the reliable copy; the slots are
// redundant copies that let a newly installed app of the family find the
// identifier its siblings use. A slot is the local record as it was when the
// slot was last written, so it never decides whether this app is opted out:
// a slot written before the user opted out would otherwise undo the opt-out.

#include "platform/ui/DeviceUID.h"

#include <map>
#include <memory>
#include <random>

#include "platform/core/Digest.h"
#include "platform/core/Format.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Uuid.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Pasteboard.h"

namespace plat {

namespace {

plat::Error deviceUIDError(long code, const std::string& message) {
  return plat::Error(kDeviceUIDErrorDomain, code, plat::Dictionary{{"description", message}});
}

}  // namespace

DeviceUID::DeviceUID(plat::UserDefaults& defaults) : defaults_(defaults) {}

// A function-local static, built once over the standard user defaults.
DeviceUID& DeviceUID::shared() {
  static DeviceUID instance(plat::UserDefaults::standard());
  return instance;
}

// Wall time of the main loop's clock; used for the created and opt-out dates.
double DeviceUID::now() const { return plat::RunLoop::main().clock().wallNow(); }

// The first result is cached, and later calls report Retrieved even when the first reported
// OptedOut or Discrepancy.
std::string DeviceUID::valueWithError(plat::Error* error) {
  if (cached_) {
    if (error) *error = deviceUIDError(Retrieved, "DeviceUID in cache from first call");
    return *cached_;
  }

  // With no app id stored, a random one is made; it is saved only inside a newly created record.
  std::string appUID = defaults_.stringForKey(kDeviceUIDAppUIDKey).value_or(plat::Uuid::randomString());
  auto stored = defaults_.dictionaryForKey(kDeviceUIDKey);
  plat::Dictionary record = stored.value_or(plat::Dictionary{});
  const plat::Value storedRecord(record);
  std::string localUID = storedRecord[kDeviceUIDKey].asString();
  std::string slotName = storedRecord[kDeviceUIDSlotKey].asString();
  std::optional<plat::Date> optOutDate;
  if (storedRecord[kDeviceUIDOptOutKey].isDate()) optOutDate = storedRecord[kDeviceUIDOptOutKey].asDate();

  std::map<std::string, int> counts;
  std::string freeSlot;
  // Tallies the identifier held in each filled slot, remembers the first empty one, and takes as
  // this app's slot the last one whose app id matches, over the one the record names.
  for (int i = 0; i < kDeviceUIDSlotCount; ++i) {
    const std::string name = plat::format("%@%d", kDeviceUIDSlotPrefix, i);
    const plat::Value slot(_getDictFromPasteboard(name));
    const std::string& uid = slot[kDeviceUIDKey].asString();
    if (uid.empty()) {
      if (freeSlot.empty()) freeSlot = name;
      continue;
    }
    ++counts[uid];
    if (slot[kDeviceUIDAppUIDKey].asString() == appUID) {
      slotName = name;
      // The slot may carry the date the opt-out was recorded on; it never
      // clears an opt-out the local record holds.
      if (optOutDate && slot[kDeviceUIDOptOutKey].isDate()) optOutDate = slot[kDeviceUIDOptOutKey].asDate();
    }
  }

  std::string mostCommon;
  int best = 0;
  for (const auto& [uid, count] : counts)
    if (count > best) best = count, mostCommon = uid;

  bool discrepancy = false;
  bool save = false;
  // A local identifier is kept whatever the slots say; they can only flag a discrepancy.
  if (!localUID.empty()) {
    discrepancy = !mostCommon.empty() && mostCommon != localUID;
  } else {
    localUID = mostCommon.empty() ? _generateFreshDeviceUID() : mostCommon;
    // A new record is created only when none was stored at all.
    if (!stored) {
      record[kDeviceUIDKey] = localUID;
      record[kDeviceUIDAppUIDKey] = appUID;
      record[kDeviceUIDCreatedKey] = plat::Date{now()};
      save = true;
    }
  }

  // Writes the record into the first free slot when this app has no slot, or when the slot it
  // names has been emptied.
  if (!freeSlot.empty() && (slotName.empty() || freeSlot == slotName)) {
    auto board = plat::Pasteboard::withName(freeSlot, true);
    board->setPersistent(true);
    record[kDeviceUIDSlotKey] = freeSlot;
    if (!localUID.empty()) _setDict(record, freeSlot);
    save = true;
  }
  if (save) {
    defaults_.setObject(record, kDeviceUIDKey);
    defaults_.synchronize();
  }

  plat::Error result;
  // An opted-out app gets a constant formed from zero, not its identifier, and that is cached too.
  if (optOutDate) {
    cached_ = plat::format("%040x", 0);
    result = deviceUIDError(OptedOut, plat::format("Application with unique id %@ is opted-out from DeviceUID as of %@",
                                                   appUID, plat::Value(*optOutDate)));
  } else {
    cached_ = localUID;
    result = discrepancy ? deviceUIDError(Discrepancy,
                                          "Found a discrepancy between stored DeviceUID (reliable) and redundant "
                                          "copies; one of the apps on the device is most likely corrupting the "
                                          "DeviceUID protocol")
                         : deviceUIDError(Retrieved, "DeviceUID succesfully retrieved");
  }
  if (error) *error = result;
  return *cached_;
}

void DeviceUID::setOptOut(bool optOut) {
  (void)value();
  // Read again after the lookup, so whatever it saved is kept and only the opt-out entry changes.
  plat::Dictionary record = defaults_.dictionaryForKey(kDeviceUIDKey).value_or(plat::Dictionary{});
  if (optOut)
    record[kDeviceUIDOptOutKey] = plat::Date{now()};
  else
    record.erase(kDeviceUIDOptOutKey);
  defaults_.setObject(record, kDeviceUIDKey);
  defaults_.synchronize();
  // Cleared so the next call looks everything up again and reports the new opt-out state.
  cached_.reset();
}

void DeviceUID::_setDict(const plat::Dictionary& dict, const std::string& pasteboardName) {
  auto bytes = plat::KeyedArchive::archive(plat::Value(dict));
  // A record that cannot be archived writes nothing, without an error.
  if (!bytes) return;
  plat::Pasteboard::withName(pasteboardName, true)->setData(plat::Data(*bytes), kDeviceUIDPasteboardType);
}

// Any failure gives an empty dictionary, which the loop above reads as a free slot; the board is
// looked up without being created.
plat::Dictionary DeviceUID::_getDictFromPasteboard(const std::string& pasteboardName) {
  auto board = plat::Pasteboard::withName(pasteboardName, false);
  if (!board) return {};
  auto data = board->dataForType(kDeviceUIDPasteboardType);
  if (!data || data->bytes.empty()) return {};
  auto value = plat::KeyedArchive::unarchive(data->str());
  if (!value || !value->isDictionary()) return {};
  return value->asDictionary();
}

std::string DeviceUID::_generateFreshDeviceUID() {
  // The digest's 32 hex digits plus 8 for the random tail make 40 digits.
  const std::string digest = plat::md5Hex(plat::Uuid::randomString());
  std::random_device random;
  const uint32_t tail = static_cast<uint32_t>(random()) % 4294967295u;
  return digest + plat::format("%08x", tail);
}

}  // namespace plat
