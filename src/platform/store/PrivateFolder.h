#pragma once
// A folder only this user can reach, for what another user must neither read
// nor feed the program (a local socket, the font cache, the data root's
// tmp/): a real folder, not a symbolic link, owned by the user the program
// runs as (its effective user id), with no access for group or others. A
// folder that fails any of these was made, or replaced, by someone else, so
// it is refused and never repaired: changing its mode would not undo what
// was put in it. A folder the program is given rather than makes (the data
// root, the runtime folder) may let others look in, never write.
//
// The check is made on an open descriptor of the folder, and that
// descriptor is what the caller gets: what it then does through it (the
// `*at` calls, or a path through /proc/self/fd) reaches the folder that was
// checked, even when the path has since been made to name another. Reads
// the file system; any thread.

#include <sys/types.h>

#include <string>

#include "platform/core/Descriptor.h"
#include "platform/core/Result.h"

namespace plat {

inline constexpr const char* kPrivateFolderErrorDomain = "PrivateFolder";

// What others than the owner may do in a folder the program uses.
enum class OthersMay : int {
  Nothing = 0,  // a folder the program makes for itself (mode 0700)
  Look = 1,     // a folder it is given: no write bit for group or others
};

// Opens `folder` (never through a link at its last step; O_PATH, so a
// folder without read permission opens too) and checks the folder opened.
// The error's description is the reason, naming the folder as shownPath
// shows it (cannot be reached, a link or no folder, another user's, open to
// others).
Result<Descriptor> openPrivateFolder(const std::string& folder, uid_t owner, OthersMay others = OthersMay::Nothing);
// The same for the user the program runs as.
Result<Descriptor> openPrivateFolder(const std::string& folder, OthersMay others = OthersMay::Nothing);

// The same for the entry `name` of the folder open as `parent` (AT_FDCWD:
// the working folder); `shown` is its path for the reason's words.
Result<Descriptor> openPrivateFolderAt(int parent, const std::string& name, const std::string& shown, uid_t owner,
                                       OthersMay others = OthersMay::Nothing);

// "" when `folder` passes the check above; otherwise the reason.
std::string privateFolderProblem(const std::string& folder, uid_t owner, OthersMay others = OthersMay::Nothing);
std::string privateFolderProblem(const std::string& folder, OthersMay others = OthersMay::Nothing);

// Makes `folder` with mode 0700 unless something is there already (its
// parent must exist), then opens and checks it as above (OthersMay::Nothing).
Result<Descriptor> makePrivateFolder(const std::string& folder, uid_t owner);
Result<Descriptor> makePrivateFolder(const std::string& folder);
// The same for the entry `name` of the folder open as `parent`.
Result<Descriptor> makePrivateFolderAt(int parent, const std::string& name, const std::string& shown, uid_t owner);

}  // namespace plat
