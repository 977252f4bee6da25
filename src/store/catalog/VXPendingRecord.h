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
//
// Only a file this program left counts. A pack's archive (or an earlier
// build, which unpacked every entry) may have put a file of that name in a
// folder, claiming any pack, product or version. So each file carries a
// random token that the defaults note before the unpack begins; the start
// takes only files whose token the defaults hold, and removes the others
// untaken. A carried record never replaces the record of another product
// installed in its folder.

#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace store::VXPendingRecord {

// The file in a pack's folder; a pack's own file of that name is replaced.
inline constexpr const char* kFileName = ".download-record.plist";
// The user default that lists the tokens of the files on their way.
inline constexpr const char* kTokensKey = "downloadRecordTokens";

// A new token for one unpack's file, noted in the defaults (stored before
// it returns, one write of the defaults, so a kill after the swap finds it
// there). Main thread, before the unpack.
std::string newToken();
// Leaves `record` with `token` in the unpacked `folder`, before it goes in
// place. Unpack queue.
plat::Result<void> leave(const std::string& folder, const plat::Dictionary& record, const std::string& token);
// Writes `record`, the one `folder` carries with `token`, into the download
// records and, once they are stored, removes the file while it still holds
// that token (a later unpack of the pack may have put its own folder in
// place meanwhile) and forgets the token. Main thread.
void settle(const std::string& folder, const plat::Dictionary& record, const std::string& token);
// Forgets the token of an unpack that put nothing in place. Main thread.
void forget(const std::string& token);
// The pack folders of `storeFolder` that carry a record file. Any thread
// (lists and reads nothing but names).
std::vector<std::string> carriers(const std::string& storeFolder);
// At the start: settles the record each of `folders` carries when this
// program left it (its token is noted) for that folder's own pack and no
// other product's pack is recorded there; removes the other files
// untaken, and forgets the tokens of earlier runs. Main thread.
void takeCarried(const std::vector<std::string>& folders);

}  // namespace store::VXPendingRecord
