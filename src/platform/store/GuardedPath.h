#pragma once
// A folder that no one but its user (and the superuser) can swap for
// another, judged as OpenSSH judges the folders above `authorized_keys`:
// every folder from "/" down to it is owned by root or the user and
// writable by no one else, except a sticky folder (as /tmp) whose next
// folder on the way is the user's own, which others then cannot rename or
// remove. The folder itself is a private folder the program is given
// (PrivateFolder, OthersMay::Look): the user's own and no one else's to
// write in, not a symbolic link.
//
// Links above the folder are resolved first and the real path judged; the
// walk then opens one folder at a time under the descriptor of the one
// above, never following a link, so what was judged is what is opened even
// if a path on the way changes meanwhile. Folders missing below the last
// one that exists are made (mode 0700) as the walk reaches them, each only
// once the folder it goes in has passed. Reads the file system; any thread.

#include <sys/types.h>

#include <string>

#include "platform/core/Descriptor.h"
#include "platform/core/Result.h"

namespace plat {

// The descriptor of `folder` (O_PATH), or why it is refused: one sentence
// naming the folder at fault and what is wrong with it.
Result<Descriptor> openGuardedFolder(const std::string& folder, uid_t owner);

}  // namespace plat
