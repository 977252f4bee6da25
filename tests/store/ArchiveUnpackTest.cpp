#include "store/catalog/VXArchiveUnpack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/AtomicFile.h"
#include "posegen/PoseBuilder.h"
#include "store/StoreStage.h"
#include "storegen/ContentTree.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// A store folder with the catalogue, another pack and the pack's old folder.
void fillStore(const std::string& store) {
  for (const auto& [path, bytes] : std::map<std::string, std::string>{{"vexlo_pro_store/store.html", "<Products/>"},
                                                                      {"kids/pose01.pgp", "kids"},
                                                                      {"girls/old.txt", "old"}}) {
    ASSERT_TRUE(plat::makeDirectories(fs::path(store + "/" + path).parent_path().string()));
    ASSERT_TRUE(plat::writeFileAtomically(store + "/" + path, bytes).ok());
  }
}

// A failed unpack says what was wrong with the archive, not only that it
// did not unpack, and leaves the store folder as it was: entries the zip
// reader refuses, anything outside the archive's own folder (another
// pack's folder, the catalogue's, a loose file), an archive without its
// folder, and what the caller's check refuses.
TEST(ArchiveUnpack, ARefusedArchiveSaysWhyAndLeavesTheStoreFolderAsItWas) {
  std::string bomb = storegen::zipArchive({{"girls/a.txt", "a"}, {"girls/b.txt", std::string(1 << 16, 'z')}});
  bomb = posegen::patchDeclaredSize(bomb, 1, 0xFFFFFFF0u);
  const auto refuseAll = [](const std::string&) -> plat::Result<void> {
    return plat::Error::withDescription("test", 1, "no poses in it");
  };
  struct Case {
    const char* what;
    std::string archive;
    store::VXArchiveUnpackError code;
    const char* description;
    store::VXUnpackedFolderCheck check = {};
  };
  const Case cases[] = {
      {"dot-dot", storegen::zipArchive({{"girls/a.txt", "a"}, {"../../outside.txt", "evil"}}),
       store::VXArchiveUnpackError::Extract, "ZipBundle: entry escapes target folder"},
      {"zip bomb", bomb, store::VXArchiveUnpackError::Extract, "ZipBundle: archive larger than the limit"},
      {"damaged entry", posegen::corruptDeclaredCrc(storegen::zipArchive({{"girls/a.txt", "abc"}}), 0),
       store::VXArchiveUnpackError::Extract, "Failed to reading zip file"},
      {"not a zip", "garbage, not an archive", store::VXArchiveUnpackError::NotZip, "not a zip archive"},
      {"another pack's pose", storegen::zipArchive({{"girls/a.txt", "a"}, {"kids/pose01.pgp", "evil"}}),
       store::VXArchiveUnpackError::Outside, "the archive holds kids outside girls/"},
      {"the catalogue and another pack",
       storegen::zipArchive({{"vexlo_pro_store/store.html", "<Products/>"}, {"kids/pose01.pgp", "evil"}}),
       store::VXArchiveUnpackError::Outside, "outside girls/"},
      {"a loose file", storegen::zipArchive({{"girls/a.txt", "a"}, {"ok.txt", "ok"}}),
       store::VXArchiveUnpackError::Outside, "the archive holds ok.txt outside girls/"},
      {"no folder of its own", storegen::zipArchive({{"girls", "a file"}}), store::VXArchiveUnpackError::Outside,
       "the archive holds no folder girls/"},
      {"refused by the check", storegen::zipArchive({{"girls/a.txt", "a"}}), store::VXArchiveUnpackError::Refused,
       "no poses in it", refuseAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::TempDir dir;
    const std::string archive = dir.file("pack.zip"), target = dir.file("store");
    ASSERT_TRUE(plat::writeFileAtomically(archive, c.archive).ok());
    fillStore(target);
    const auto before = storetest::filesBelow(target);
    plat::Result<void> r = store::unpackArchive(archive, target, "girls", c.check);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().domain(), store::kArchiveUnpackErrorDomain);
    EXPECT_EQ(r.error().code(), long(c.code));
    EXPECT_NE(r.error().localizedDescription().find(c.description), std::string::npos)
        << r.error().localizedDescription();
    EXPECT_EQ(storetest::filesBelow(target), before) << "the store folder is left as it was";
  }
}

// A whole archive replaces its own folder, and only that: the old files of
// the folder go, the catalogue and the other packs stay. The check sees the
// unpacked folder before it takes the place of the old one.
TEST(ArchiveUnpack, AWholeArchiveReplacesOnlyItsOwnFolder) {
  vxtest::TempDir dir;
  const std::string archive = dir.file("pack.zip"), target = dir.file("store");
  fillStore(target);
  ASSERT_TRUE(
      plat::writeFileAtomically(archive, storegen::zipArchive({{"girls/a.txt", "a"}, {"girls/deep/b.txt", "b"}})).ok());
  std::vector<std::string> checked;
  auto r = store::unpackArchive(archive, target, "girls", [&](const std::string& folder) -> plat::Result<void> {
    checked.push_back(plat::readFile(folder + "/a.txt").value_or("<none>"));
    checked.push_back(plat::readFile(target + "/girls/old.txt").value_or("<none>"));
    return {};
  });
  ASSERT_TRUE(r.ok()) << r.error().localizedDescription();
  EXPECT_EQ(checked, (std::vector<std::string>{"a", "old"}));
  EXPECT_EQ(storetest::filesBelow(target), (std::map<std::string, std::string>{{"girls", "<folder>"},
                                                                  {"girls/a.txt", "a"},
                                                                  {"girls/deep", "<folder>"},
                                                                  {"girls/deep/b.txt", "b"},
                                                                  {"kids", "<folder>"},
                                                                  {"kids/pose01.pgp", "kids"},
                                                                  {"vexlo_pro_store", "<folder>"},
                                                                  {"vexlo_pro_store/store.html", "<Products/>"}}));
}

// What the swap hook does: end the process before the swap's n-th step (a
// crash; 0: none), and fail steps with an error number.
struct SwapScript {
  int crashBeforeStep = 0;
  std::vector<std::pair<store::VXSwapStep, int>> failures;
};
SwapScript gSwapScript;
int gSwapSteps = 0;

int scriptedSwapStep(store::VXSwapStep step) {
  if (++gSwapSteps == gSwapScript.crashBeforeStep) ::_exit(0);
  for (const auto& [failing, error] : gSwapScript.failures)
    if (failing == step) return error;
  return 0;
}

// What fillStore leaves in a folder the unpack replaces ("old"), and what
// the archive brings ("new"), as filesBelow shows them below `prefix`.
std::map<std::string, std::string> replacedFolder(const std::string& prefix, const std::string& folder,
                                                  const std::string& which) {
  if (which == "new") return {{prefix + folder, "<folder>"}, {prefix + folder + "/a.txt", "new"}};
  if (folder == "vexlo_pro_store")
    return {{prefix + folder, "<folder>"}, {prefix + folder + "/store.html", "<Products/>"}};
  return {{prefix + folder, "<folder>"}, {prefix + folder + "/old.txt", "old"}};
}

// Replacing a folder leaves the old or the new one whole in its place,
// however the swap stops: a crash before its first step or between its two
// steps (the folders have traded places, the old one is not yet removed).
// Where the file system cannot exchange them, a crash between parking the
// old folder and moving the new one in, or a move in whose undoing fails
// too, leaves the old folder whole where it was parked, never removed. The
// next start's sweep puts a parked folder back, the catalogue's as a
// pack's, and leaves a whole folder in its place and nothing else of the
// unpack; a parked folder it cannot put back (the place is free, the move
// fails) stays parked, whole.
TEST(ArchiveUnpack, ASwapStoppedHalfWayLeavesAWholeFolderAndTheSweepClearsTheRest) {
  using Step = store::VXSwapStep;
  struct Case {
    const char* what;
    std::string folder;
    SwapScript script;
    const char* placed;  // what is in place right after: "old", "new" or "none"
    const char* swept;   // after the sweep: "old", "new", or "parked" (none in place, the old one parked)
    int sweepPutBackError = 0;
  };
  const Case cases[] = {
      {"a crash before the first step", "girls", {1, {}}, "old", "old"},
      {"a crash between the two steps", "girls", {2, {}}, "new", "new"},
      // The refused exchange is the first step asked for, parking the second.
      {"no exchange: a crash after parking", "girls", {3, {{Step::Exchange, EINVAL}}}, "none", "old"},
      {"no exchange: a crash after parking the catalogue", "vexlo_pro_store", {3, {{Step::Exchange, EINVAL}}},
       "none", "old"},
      {"no exchange: the move in and the way back fail", "girls",
       {0, {{Step::Exchange, EINVAL}, {Step::MoveIn, EIO}, {Step::PutBack, EIO}}}, "none", "old"},
      {"no exchange: the catalogue's move in and way back fail", "vexlo_pro_store",
       {0, {{Step::Exchange, EINVAL}, {Step::MoveIn, EIO}, {Step::PutBack, EIO}}}, "none", "old"},
      {"no exchange: the sweep cannot put the folder back", "girls", {3, {{Step::Exchange, EINVAL}}}, "none",
       "parked", EIO},
      {"no exchange: the steps work", "girls", {0, {{Step::Exchange, EINVAL}}}, "new", "new"},
  };
  // The crash ends the test's child, which does the unpack of the case the
  // argument names ("index folder") and nothing else.
  if (vxtest::TestChild::is("crashing unpack")) {
    std::istringstream argument(vxtest::TestChild::argument());
    size_t index = 0;
    std::string folder;
    ASSERT_TRUE(argument >> index && index < std::size(cases)) << vxtest::TestChild::argument();
    std::getline(argument >> std::ws, folder);
    gSwapScript = cases[index].script;
    gSwapSteps = 0;
    store::setSwapStepHook(&scriptedSwapStep);
    (void)store::unpackArchive(folder + "/pack.zip", folder + "/store", cases[index].folder);
    FAIL() << "the unpack did not stop at step " << gSwapScript.crashBeforeStep;
  }
  for (size_t index = 0; index < std::size(cases); ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(c.what);
    vxtest::TempDir dir;
    const std::string archive = dir.file("pack.zip"), target = dir.file("store");
    fillStore(target);
    ASSERT_TRUE(plat::writeFileAtomically(archive, storegen::zipArchive({{c.folder + "/a.txt", "new"}})).ok());
    gSwapScript = c.script;
    gSwapSteps = 0;
    std::optional<plat::Result<void>> result;
    if (c.script.crashBeforeStep > 0) {
      const auto end = vxtest::TestChild::start("crashing unpack", std::to_string(index) + " " + dir.path())
                           .wait("the unpack that crashes");
      ASSERT_TRUE(end.passed()) << "the unpacking child " << end;
    } else {
      const store::VXSwapStepHook previous = store::setSwapStepHook(&scriptedSwapStep);
      result = store::unpackArchive(archive, target, c.folder);
      store::setSwapStepHook(previous);
    }
    if (result) {
      EXPECT_EQ(result->ok(), std::string(c.placed) == "new");
    }
    auto inPlace = [&](const std::map<std::string, std::string>& files, const char* which) {
      for (const auto& [path, bytes] : replacedFolder("", c.folder, which)) {
        auto it = files.find(path);
        if (it == files.end() || it->second != bytes) return false;
      }
      return true;
    };
    // The old folder waits whole where it was parked.
    auto parked = [&](const std::map<std::string, std::string>& files) {
      for (const auto& [path, bytes] : files) {
        if (path.rfind(".replaced-", 0) != 0 || path.find('/') == std::string::npos) continue;
        const std::string parking = path.substr(0, path.find('/') + 1);
        std::map<std::string, std::string> held;
        for (const auto& [p, b] : files)
          if (p.rfind(parking, 0) == 0) held[p] = b;
        return held == replacedFolder(parking, c.folder, "old");
      }
      return false;
    };
    auto files = storetest::filesBelow(target);
    EXPECT_EQ(inPlace(files, "old"), std::string(c.placed) == "old");
    EXPECT_EQ(inPlace(files, "new"), std::string(c.placed) == "new");
    EXPECT_EQ(parked(files), std::string(c.placed) == "none");
    gSwapScript = {};
    if (c.sweepPutBackError != 0) gSwapScript.failures = {{Step::PutBack, c.sweepPutBackError}};
    const store::VXSwapStepHook previous = store::setSwapStepHook(&scriptedSwapStep);
    store::sweepUnfinishedUnpacks(target);
    store::setSwapStepHook(previous);
    gSwapScript = {};
    files = storetest::filesBelow(target);
    const bool keptParked = std::string(c.swept) == "parked";
    EXPECT_EQ(parked(files), keptParked);
    // Everything else is the store as it was, with the swept folder in place.
    std::map<std::string, std::string> expected;
    for (const auto& [path, bytes] : std::map<std::string, std::string>{{"girls", "<folder>"},
                                                                        {"girls/old.txt", "old"},
                                                                        {"kids", "<folder>"},
                                                                        {"kids/pose01.pgp", "kids"},
                                                                        {"vexlo_pro_store", "<folder>"},
                                                                        {"vexlo_pro_store/store.html", "<Products/>"}})
      if (path != c.folder && path.rfind(c.folder + "/", 0) != 0) expected[path] = bytes;
    if (!keptParked) {
      for (const auto& [path, bytes] : replacedFolder("", c.folder, c.swept)) expected[path] = bytes;
    }
    for (auto it = files.begin(); it != files.end();)
      it = keptParked && it->first.rfind(".replaced-", 0) == 0 ? files.erase(it) : std::next(it);
    EXPECT_EQ(files, expected);
  }
  gSwapScript = {};
}

}  // namespace
