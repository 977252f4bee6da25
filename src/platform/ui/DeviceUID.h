#pragma once
// A 40-character device identifier shared by the apps of one family: each
// app keeps its record in its user defaults under "DeviceUID" and mirrors it
// into one of 100 persistent named pasteboards ("org.DeviceUID.slot.0" to
// "...99"); the first request of a run reads every slot and takes the
// identifier most slots hold. An app that opted out gets forty zeros.
//
// The shared instance serves the program; each instance is one run (its
// first answer is cached), so tests build their own. Main thread only, as
// the pasteboards are.

#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Value.h"

namespace plat {

class UserDefaults;

inline constexpr const char* kDeviceUIDErrorDomain = "org.DeviceUID";
inline constexpr const char* kDeviceUIDKey = "DeviceUID";
inline constexpr const char* kDeviceUIDAppUIDKey = "DeviceUID_appUID";
inline constexpr const char* kDeviceUIDCreatedKey = "DeviceUID_createdTS";
inline constexpr const char* kDeviceUIDSlotKey = "DeviceUID_slot";
inline constexpr const char* kDeviceUIDOptOutKey = "DeviceUID_optOutTS";
inline constexpr const char* kDeviceUIDPasteboardType = "org.DeviceUID";
inline constexpr const char* kDeviceUIDSlotPrefix = "org.DeviceUID.slot.";
inline constexpr int kDeviceUIDSlotCount = 100;

class DeviceUID {
 public:
  enum Code : long { Retrieved = 0, OptedOut = 1, Discrepancy = 2 };

  explicit DeviceUID(plat::UserDefaults& defaults);

  // The process's instance, over the standard user defaults.
  static DeviceUID& shared();

  std::string value() { return valueWithError(nullptr); }
  // When `error` is given it receives domain "org.DeviceUID", a code above
  // and the message under "description".
  std::string valueWithError(plat::Error* error);
  // Marks the local record opted out (or not) and forgets the cached value.
  void setOptOut(bool optOut);

  static void _setDict(const plat::Dictionary& dict, const std::string& pasteboardName);
  // An empty dictionary when the slot is missing, empty or unreadable.
  static plat::Dictionary _getDictFromPasteboard(const std::string& pasteboardName);
  static std::string _generateFreshDeviceUID();

 private:
  double now() const;
  plat::UserDefaults& defaults_;
  std::optional<std::string> cached_;
};

}  // namespace plat
