/*
 * Tests how Paths lays out the program's folders under a data root. It checks the folder names and
 * modes and that temporary directories are unique. It tests which data roots prepareRoot accepts
 * or refuses, and the exact one-line reason it gives. A tmp/ folder that is not private is refused
 * on each use and never repaired. When the home variable is unset, the root is found from
 * XDG_DATA_HOME. Most cases build real folders, links and modes in a throwaway directory and
 * inspect them with lstat.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/UserDefaults.h"
#include "support/OtherUser.h"
#include "support/TestEnvironment.h"

namespace {

TEST(Paths, FoldersLieUnderVexloHomeAndTmpIsPrivate) {
  vxtest::TestEnvironment env;
  // TestEnvironment points the default root at its own directory, so the shared Paths and
  // UserDefaults below write there.
  EXPECT_EQ(plat::Paths::defaultRoot(), env.root());
  auto& p = plat::Paths::shared();
  EXPECT_EQ(p.caches(), env.root() + "/Caches");
  EXPECT_EQ(p.applicationSupport(), env.root() + "/Application Support");
  EXPECT_TRUE(plat::isDirectory(p.caches()));
  struct stat st{};
  ASSERT_EQ(stat(p.temporary().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700);
  // Two calls with the same prefix must give different names, each a 0700 folder directly inside
  // temporary().
  std::string a = p.makeTemporaryDirectory("pose-");
  std::string b = p.makeTemporaryDirectory("pose-");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700);
  // rfind with position 0 only matches at the start, so this checks that the path begins with the
  // tmp folder plus the prefix.
  EXPECT_EQ(a.rfind(p.temporary() + "/pose-", 0), 0u);
  EXPECT_TRUE(plat::removeTree(a));
  EXPECT_FALSE(plat::fileExists(a));
  // synchronize is expected to create the defaults file directly under the root.
  plat::UserDefaults::standard().setBool(true, "x");
  EXPECT_TRUE(plat::UserDefaults::standard().synchronize());
  EXPECT_TRUE(plat::fileExists(env.root() + "/defaults"));
}

// lstat reports a link's own mode, not its target's. A missing path gives 0, so it never passes a
// 0700 or 0600 check.
unsigned modeAt(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A data root that already exists open to others (0755) keeps what the
// program makes in it to the user all the same: folders 0700, files 0600.
TEST(Paths, WhatTheProgramMakesUnderTheRootIsTheUsersAlone) {
  vxtest::TempDir dir;
  const std::string root = dir.file("root");
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  // chmod after mkdir sets the exact mode, since the umask may have cleared bits at mkdir time.
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  plat::Paths paths(root);
  ASSERT_TRUE(paths.prepareRoot().ok());
  for (const std::string& folder : {paths.caches(), paths.applicationSupport(), paths.documents(), paths.temporary()})
    EXPECT_EQ(modeAt(folder), 0700u) << folder;
  const std::string nested = paths.caches() + "/store/packs";
  // The missing middle folder "store" is made too, and both levels must come out 0700 even though
  // the root is 0755.
  ASSERT_TRUE(plat::makeDirectories(nested));
  EXPECT_EQ(modeAt(paths.caches() + "/store"), 0700u);
  EXPECT_EQ(modeAt(nested), 0700u);
  ASSERT_TRUE(plat::writeFileAtomically(nested + "/file", "x").ok());
  EXPECT_EQ(modeAt(nested + "/file"), 0600u);
  EXPECT_EQ(modeAt(root), 0755u) << "the root others may look in is left as it is";
}

// A data root is used only when it is the user's own and no one else can
// write in it or in a folder above it (a sticky folder may be above it when
// the folder below that is the user's), and its tmp/ only when private:
// otherwise the one sentence names the folder and says why, and nothing is
// made or changed there. Links above the root are judged where they lead.
TEST(Paths, ARootThatIsNotTheUsersOwnIsRefused) {
  // Makes a folder with exactly the given mode (chmod undoes the umask) and returns its path, so
  // calls can be nested to build a chain of parents.
  auto folder = [](const std::string& path, mode_t mode) {
    EXPECT_EQ(::mkdir(path.c_str(), mode), 0) << path;
    EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
    return path;
  };
  // A case with an empty reason must be accepted. Otherwise the reason must appear in the error
  // text, and the root must be left as it was.
  struct Case {
    const char* name;
    std::function<std::string(const vxtest::TempDir& dir)> make;  // the root
    const char* reason;                                            // "" when taken
    bool needsOtherUser = false;  // a case only the superuser can set up
    const char* made = "";        // a folder made on the way, private
    const char* target = "";      // where a root that is a link leads
  } cases[] = {
      {"under a folder all may write in", [&](auto& d) { return folder(d.file("open"), 0777) + "/root"; },
       "/open above it lets other users write in it (mode 777)"},
      {"under a folder its group may write in, made below it", [&](auto& d) {
         // The root is two levels below the group-writable folder, and "made" does not exist yet.
         // The refusal must come before anything is created, which the existed check below
         // confirms.
         return folder(d.file("group"), 0770) + "/made/root";
       }, "/group above it lets other users write in it (mode 770)"},
      {"under a sticky folder, in a folder of the user's", [&](auto& d) {
         // A sticky folder above is acceptable only because the folder between it and the root is
         // the user's own and private.
         return folder(folder(d.file("sticky"), 01777) + "/mine", 0700) + "/root";
       }, ""},
      {"under a sticky folder, made there", [&](auto& d) { return folder(d.file("sticky"), 01777) + "/root"; }, ""},
      {"under a sticky folder, in another user's", [&](auto& d) {
         folder(d.file("sticky"), 01777);
         // Giving a folder to another user needs the superuser, hence needsOtherUser on this row.
         return vxtest::otherUsersFolder(d.file("sticky/theirs"), 0755) + "/root";
       }, "/sticky/theirs is not yours, in ", true},
      {"through a link above it to the user's folder", [&](auto& d) {
         folder(d.file("real"), 0700);
         ::symlink(d.file("real").c_str(), d.file("link").c_str());
         return d.file("link/root");
       }, ""},
      {"through another user's link into their folder", [&](auto& d) {
         const std::string theirs = vxtest::otherUsersFolder(d.file("theirs"), 0777);
         folder(d.file("mine"), 0755);
         ::symlink(theirs.c_str(), d.file("mine/link").c_str());
         // lchown changes the link itself, not the folder it points to. So the refusal is about
         // who can redirect the path, even though the target is the other user's as well.
         EXPECT_EQ(::lchown(d.file("mine/link").c_str(), vxtest::kOtherUser, vxtest::kOtherUser), 0);
         return d.file("mine/link/root");
       }, "/theirs above it belongs to another user", true},
      {"missing: made private", [](auto& d) { return d.file("new/root"); }, "", false, "new"},
      {"others may look in", [](auto& d) {
         ::mkdir(d.file("root").c_str(), 0755);
         return d.file("root");
       }, ""},
      {"all may write in", [](auto& d) {
         ::mkdir(d.file("root").c_str(), 0777);
         ::chmod(d.file("root").c_str(), 0777);
         return d.file("root");
       }, "lets other users write in it (mode 777)"},
      {"its group may write in", [](auto& d) {
         ::mkdir(d.file("root").c_str(), 0770);
         ::chmod(d.file("root").c_str(), 0770);
         return d.file("root");
       }, "lets other users write in it (mode 770)"},
      {"another user's", [](auto& d) { return vxtest::otherUsersFolder(d.file("root"), 0755); },
       "belongs to another user"},
      {"a link to the user's folder", [](auto& d) {
         ::mkdir(d.file("elsewhere").c_str(), 0700);
         ::symlink(d.file("elsewhere").c_str(), d.file("root").c_str());
         return d.file("root");
       }, "", false, "", "elsewhere"},
      {"a relative link to a link to a folder yet to be made", [](auto& d) {
         ::mkdir(d.file("disk").c_str(), 0700);
         ::symlink("disk/vexlo", d.file("there").c_str());
         ::symlink("there", d.file("root").c_str());
         return d.file("root");
       }, "", false, "disk/vexlo", "disk/vexlo"},
      {"a link in a folder others may write in", [&](auto& d) {
         ::mkdir(d.file("elsewhere").c_str(), 0700);
         ::symlink(d.file("elsewhere").c_str(), (folder(d.file("open"), 0777) + "/root").c_str());
         return d.file("open/root");
       }, "/open above it lets other users write in it (mode 777)"},
      {"another user's link to the user's folder", [](auto& d) {
         ::mkdir(d.file("elsewhere").c_str(), 0700);
         ::symlink(d.file("elsewhere").c_str(), d.file("root").c_str());
         EXPECT_EQ(::lchown(d.file("root").c_str(), vxtest::kOtherUser, vxtest::kOtherUser), 0);
         return d.file("root");
       }, "the link %/root belongs to another user, who can change where it leads", true},
      {"a link to a folder others may write in", [&](auto& d) {
         ::symlink(folder(d.file("open"), 0777).c_str(), d.file("root").c_str());
         return d.file("root");
       }, "/open lets other users write in it (mode 777)"},
      {"a link to itself", [](auto& d) {
         ::symlink(d.file("root").c_str(), d.file("root").c_str());
         return d.file("root");
       }, "leads through too many links"},
      {"a tmp/ open to others", [](auto& d) {
         ::mkdir(d.file("root").c_str(), 0700);
         ::mkdir(d.file("root/tmp").c_str(), 0755);
         ::chmod(d.file("root/tmp").c_str(), 0755);
         return d.file("root");
       }, "root/tmp lets other users in (mode 755)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows that need another user are skipped unless the test runs as the superuser.
    if (c.needsOtherUser && ::geteuid() != 0) continue;
    vxtest::TempDir dir;
    const std::string root = c.make(dir);
    // Recorded before prepareRoot, so that a refused root can be shown not to have been created by
    // the call.
    const bool existed = plat::fileExists(root);
    const auto prepared = plat::Paths(root).prepareRoot();
    if (*c.reason == '\0') {
      EXPECT_TRUE(prepared.ok()) << prepared.error().localizedDescription();
      EXPECT_EQ(modeAt(root + "/tmp"), 0700u);
      if (*c.made) {
        EXPECT_EQ(modeAt(dir.file(c.made)), 0700u) << c.made;
      }
      // For a root that is a link, tmp/ must appear inside the resolved target. In the relative
      // case, root leads to there, then to disk/vexlo, which gets made 0700 with its tmp/.
      if (*c.target) {
        EXPECT_EQ(modeAt(dir.file(c.target) + "/tmp"), 0700u) << "the root is where the link leads";
      }
      continue;
    }
    ASSERT_FALSE(prepared.ok());
    const std::string said = prepared.error().localizedDescription();
    // Every refusal starts with a fixed sentence that names the root as given, followed by the
    // reason.
    EXPECT_NE(said.find("Vexlo keeps nothing in the data root " + root + ": "), std::string::npos) << said;
    std::string reason = c.reason;
    // A '%' in the expected reason stands for the case's temp directory, so "the link %/root"
    // becomes the full path of the link.
    if (const size_t at = reason.find('%'); at != std::string::npos) reason.replace(at, 1, dir.path());
    EXPECT_NE(said.find(reason), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), std::string::npos) << "one line";
    // The root and its tmp/ are only inspected when the root is not the filesystem root.
    if (root != "/") {
      // tmp/ must not have been made private. It is either missing or left with the mode the case
      // gave it.
      EXPECT_NE(modeAt(root + "/tmp"), 0700u) << "nothing is made or repaired in a refused root";
      EXPECT_EQ(plat::fileExists(root), existed) << "a refused root is not made";
    }
  }
}

// tmp/ goes through the private-folder check on every use: one that is not
// private is refused and never repaired, its mode kept and a link never
// followed; what is asked of it then fails instead of landing there.
TEST(Paths, ATemporaryFolderThatIsNotPrivateIsRefusedNotRepaired) {
  vxtest::TempDir dir;
  const std::string elsewhere = dir.file("elsewhere");
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(elsewhere.c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::function<void(const std::string& tmp)> make;
    // For the link case the expected 0777 is the link's own mode as lstat reports it, not the 0755
    // of the folder it points to.
    unsigned mode;  // of tmp/ itself, as lstat sees it, kept
  } cases[] = {
      {"open to others", [](auto& tmp) {
         ::mkdir(tmp.c_str(), 0755);
         ::chmod(tmp.c_str(), 0755);
       }, 0755},
      {"a link to a folder open to others", [&](auto& tmp) { ::symlink(elsewhere.c_str(), tmp.c_str()); }, 0777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::TempDir rootDir;
    // No prepareRoot call here. temporary() itself must run the private-folder check each time it
    // is used.
    plat::Paths paths(rootDir.path());
    const std::string tmp = rootDir.file("tmp");
    c.make(tmp);
    plat::LogCapture log;
    // kNoFolder is returned in place of a path when tmp/ is refused. The calls below show it
    // cannot be used to make or write anything.
    EXPECT_EQ(paths.temporary(), plat::Paths::kNoFolder);
    // An open folder logs the mode reason; a link logs that it is not a folder. Either message is
    // accepted.
    EXPECT_TRUE(log.contains("lets other users in") || log.contains("is not a folder")) << log.lines().size();
    EXPECT_EQ(paths.makeTemporaryDirectory("pose-"), "");
    // Writing under the kNoFolder value must fail rather than create a file somewhere.
    EXPECT_FALSE(plat::writeFileAtomically(paths.temporary() + "/upload.jpg", "x").ok());
    EXPECT_EQ(modeAt(elsewhere), 0755u) << "not repaired";
    EXPECT_EQ(modeAt(tmp), c.mode) << "not repaired";
  }
  // Nothing written through the link may end up in the folder it points to.
  EXPECT_FALSE(plat::fileExists(elsewhere + "/upload.jpg"));
}

TEST(Paths, XdgFallbackWhenVexloHomeIsUnset) {
  const char* old = getenv("VEXLO_HOME");
  // The value is copied because the pointer from getenv may not stay valid after unsetenv or
  // setenv.
  std::string saved = old ? old : "";
  unsetenv("VEXLO_HOME");
  setenv("XDG_DATA_HOME", "/some/where", 1);
  // With the home variable unset, the root is XDG_DATA_HOME plus "/vexlo".
  EXPECT_EQ(plat::Paths::defaultRoot(), "/some/where/vexlo");
  unsetenv("XDG_DATA_HOME");
  // Restores the variable only if it was set before, so the rest of the tests see the original
  // environment.
  if (old) setenv("VEXLO_HOME", saved.c_str(), 1);
}

}  // namespace
