#pragma once
// A folder only this user can reach, for what another user must neither read
// nor feed the program (a local socket, the font cache): a real folder, not a
// symbolic link, owned by the user, with no access for group or others. A
// folder that fails any of these was made, or replaced, by someone else, so
// it is refused and never repaired: changing its mode would not undo what
// was put in it. Reads the file system; any thread.

#include <sys/types.h>

#include <string>

#include "platform/core/Result.h"

namespace plat {

inline constexpr const char* kPrivateFolderErrorDomain = "PrivateFolder";

// "" when `folder` is private to `owner`; otherwise the reason, naming the
// folder (missing, a link or no folder, another user's, open to others).
std::string privateFolderProblem(const std::string& folder, uid_t owner);
// The same for the user the program runs as.
std::string privateFolderProblem(const std::string& folder);

// Makes `folder` with mode 0700 unless something is there already (its
// parent must exist), then checks it as above. The error's description is
// the reason.
Result<void> makePrivateFolder(const std::string& folder, uid_t owner);
Result<void> makePrivateFolder(const std::string& folder);

}  // namespace plat
