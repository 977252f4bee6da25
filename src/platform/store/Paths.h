#pragma once
// The folders the program writes to, all under one data root: `$VEXLO_HOME`
// when set, else `$XDG_DATA_HOME/vexlo`, else `~/.local/share/vexlo`.
// Folders are made on first use, mode 0700. Tests give each case its own
// root.
//
// Once the root has been judged (prepareRoot), the program holds it open
// and every path handed out goes through that descriptor
// ("/proc/self/fd/N/..."): a rename of the root, or of a folder above it,
// after the check changes nothing of what the program reads and writes.
// Such a path means nothing to another process, nor to a person:
// `shownPath` (Descriptor.h) turns it into the folder's real path at that
// moment (or the root as given, where the real path cannot be had), for
// what a person reads and what another program is handed; the log writes
// the root as it was given. A HeldPath carries both faces for the places
// that build sentences from a path.

#include <memory>
#include <string>

#include "platform/core/HeldPath.h"
#include "platform/core/Result.h"

namespace plat {

class Descriptor;

class Paths {
 public:
  explicit Paths(std::string root);

  static std::string defaultRoot();
  static Paths& shared();
  static std::shared_ptr<Paths> setShared(std::shared_ptr<Paths> p);

  const std::string& root() const { return root_; }
  // The root for messages and other programs as well as for this process's
  // own calls (HeldPath): what a person reads names the folder, never the
  // descriptor the program reaches it through.
  HeldPath heldRoot() const { return HeldPath(root_); }
  // Makes the root (mode 0700) when it is missing, and its tmp/, and holds
  // the root open from then on (root() then reaches it through the
  // descriptor). An error, whose description is one sentence a person reads,
  // when the root is not the user's own or others can write in it or in a
  // folder above it (see GuardedPath), or tmp/ is not private, or /proc,
  // through which the root is reached, is missing: the program then keeps
  // nothing there (without /proc it makes nothing at all, the root and the
  // folders above it included). A root that is a link of the user's (in a
  // folder no one else can write) is followed, and where it leads is judged
  // and held.
  Result<void> prepareRoot();
  // "Caches/": downloads, caches, crash reports.
  std::string caches() const;
  // "Application Support/": analytics files.
  std::string applicationSupport() const;
  // "Documents/".
  std::string documents() const;
  // "tmp/", private to the user (mode 0700), made when missing. A tmp/ that
  // is not private is refused, never repaired: the reason goes to the log
  // and the folder returned is kNoFolder, under which nothing can be made,
  // so whatever a caller writes there fails as on a full disk instead of
  // landing where another user reaches it.
  std::string temporary() const;
  static constexpr const char* kNoFolder = "/dev/null";
  // The photo album: `$VEXLO_ALBUM`, else "Pictures/Vexlo" under the root
  // when `$VEXLO_HOME` is set, else `$XDG_PICTURES_DIR/Vexlo` (or ~/Pictures/Vexlo).
  // A folder a person is told of when a photo cannot be saved there.
  HeldPath album() const;
  // Files.
  std::string defaultsFile() const { return root_ + "/defaults"; }
  std::string secretsFile() const { return root_ + "/secrets"; }
  std::string settingsFile() const { return root_ + "/settings"; }
  // The console log of the last run, unless the program was asked to keep
  // it on the terminal.
  HeldPath logFile() const { return heldRoot() / "vexlo.log"; }

  // A new, empty private folder (mode 0700) under temporary(), named
  // prefix + random suffix. Empty string on failure (tmp/ refused too).
  std::string makeTemporaryDirectory(const std::string& prefix) const;

 private:
  std::string folder(const std::string& name) const;
  std::string root_;
  // The root judged by prepareRoot, open for the whole run (shared by
  // copies); null before.
  std::shared_ptr<const Descriptor> held_;
};

// Removes a folder and everything in it (never follows symbolic links).
bool removeTree(const std::string& path);
// Removes each entry of `folder` whose name begins with `prefix` ("" takes
// all) and that was last changed more than `age` seconds ago by the wall
// clock (0: every one), a folder with everything in it. How the program
// prunes copies it hands to other programs, which may still read them for
// a while, and clears what a crashed run left.
void removeEntriesOlderThan(const std::string& folder, const std::string& prefix, double age);
// How long a copy handed to another program (a mail attachment, a
// hand-over) is kept: long enough for that program to have read it.
inline constexpr double kHandedOverCopyLifetime = 24 * 60 * 60;

}  // namespace plat
