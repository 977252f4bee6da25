#pragma once
// The download record a pack's folder carries while it goes in place. The
// folder swap (on the unpack queue) and the record (in the user defaults,
// on the main thread) cannot be one step, so the unpack leaves the record
// in the unpacked folder, as a file of its own, before the folder takes its
// place; the main thread writes it to the defaults and only then removes
// the file. Whatever moment the program is killed at, a pack's folder in
// place has its record in the defaults or carries it, and the next start
// writes what a folder carries before any pack is looked at: a folder never
// stands installed without its record, nor an update's files under the old
// version's record.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace store::VXPendingRecord {

// The file in a pack's folder; a pack's own file of that name is replaced.
inline constexpr const char* kFileName = ".download-record.plist";

// Leaves `record` in the unpacked `folder`, before it goes in place. Unpack queue.
plat::Result<void> leave(const std::string& folder, const plat::Dictionary& record);
// Writes `record`, the one `folder` carries, into the download records and,
// once they are stored, removes the file. Main thread.
void settle(const std::string& folder, const plat::Dictionary& record);
// The pack folders of `storeFolder` that carry a record. Any thread (lists
// and reads nothing but names).
std::vector<std::string> carriers(const std::string& storeFolder);
// Settles the record `folder` carries when it is that folder's own pack's
// (its "pack" names the folder); others are left as they are. Main thread.
void take(const std::string& folder);

}  // namespace store::VXPendingRecord
