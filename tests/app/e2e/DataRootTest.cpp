// One program per data root, end to end: `vexlo` started as a desktop or a
// browser starts it, headless (no display), on data roots of any length.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ExitChecks.h"
#include "ProgramRun.h"
#include "platform/gfx/Image.h"
#include "platform/net/InstanceLock.h"
#include "platform/net/UrlHandOff.h"
#include "support/OtherUser.h"
#include "support/TestEnvironment.h"

namespace data_root_test {

constexpr double kHangGuardSeconds = 240;

std::vector<std::string> environmentFor(const std::string& dataRoot) {
  return {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "VEXLO_AUDIO=off", "VEXLO_ALBUM",
          "VEXLO_HOME=" + dataRoot, "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources",
          "VEXLO_SETTING_StoreContentServer=http://127.0.0.1:9", "LSAN_OPTIONS=print_suppressions=0"};
}

// Starts a program on the data root of `environment` that shows its home
// screen and then idles, and waits until its screenshot shows it running.
std::unique_ptr<e2e::StartedProgram> startIdleProgram(const vxtest::TempDir& home,
                                                      const std::vector<std::string>& environment) {
  const std::string script = home.file("idle.script");
  std::ofstream(script) << "wait 1.0\nscreenshot home\nidle 900\n";
  auto running = std::make_unique<e2e::StartedProgram>(
      home.path(), std::vector<std::string>{VX_VEXLO_PATH, "--headless", "--script", script, "--output", home.file("shots")},
      environment);
  EXPECT_TRUE(running->started());
  EXPECT_TRUE(e2e::waitFor([&] { return std::ifstream(home.file("shots/home.png")).good(); }, kHangGuardSeconds))
      << "the idle program did not show its home screen";
  return running;
}

std::unique_ptr<e2e::StartedProgram> startIdleProgram(const vxtest::TempDir& home, const std::string& dataRoot) {
  return startIdleProgram(home, environmentFor(dataRoot));
}

// What the program logs when a sign-in callback comes with no sign-in under
// way: the URL reached it.
constexpr const char* kCallbackSeen = "Cannot obtain token/secret from URL";

// The lines of the log `text` that tell a callback URL reached the program,
// in the order they came.
std::vector<std::string> callbacksIn(const std::string& text) {
  std::vector<std::string> seen;
  for (const auto& line : e2e::linesOf(text))
    if (const size_t at = line.find(kCallbackSeen); at != std::string::npos) seen.push_back(line.substr(at));
  return seen;
}

// The times the log `text`'s lines begin with (local time to the
// millisecond, which sorts as text), in order.
std::vector<std::string> stampsIn(const std::string& text) {
  std::vector<std::string> stamps;
  for (const auto& line : e2e::linesOf(text))
    if (line.size() > 23 && line[4] == '-' && line[10] == ' ' && line[19] == '.') stamps.push_back(line.substr(0, 23));
  return stamps;
}

// Started together on one data root, round after round, the two starts
// never make two programs at once, and each URL is handled once: either
// one runs (its screenshot taken) and the other hands its URL over to it,
// or, when the first was already ending as the second came (a loaded
// machine), the second waits for it to end and runs after it, with its own
// URL; its log then keeps the first's as vexlo.log.1, which ends before its
// own begins.
TEST(DataRoot, TwoStartsTogetherMakeOneProgramAtATime) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    vxtest::TempDir home;
    std::unique_ptr<vxtest::TempDir> folders[2] = {std::make_unique<vxtest::TempDir>(),
                                                   std::make_unique<vxtest::TempDir>()};
    std::unique_ptr<e2e::StartedProgram> starts[2];
    for (int i = 0; i < 2; ++i)
      starts[i] = std::make_unique<e2e::StartedProgram>(
          folders[i]->path(), std::vector<std::string>{VX_VEXLO_PATH, "vivoruvi://start" + std::to_string(i)},
          environmentFor(home.file("data")));
    int programs = 0;
    for (int i = 0; i < 2; ++i) {
      const auto run = starts[i]->finish(kHangGuardSeconds);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_FALSE(e2e::hasSanitizerReport(run.err)) << run.err;
      if (std::ifstream(folders[i]->file("vexlo-output/home.png")).good()) ++programs;
    }
    const std::string last = e2e::fileText(home.file("data/vexlo.log"));
    const std::string before = e2e::fileText(home.file("data/vexlo.log.1"));
    auto seen = callbacksIn(before);
    for (const auto& line : callbacksIn(last)) seen.push_back(line);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{std::string(kCallbackSeen) + ": vivoruvi://start0",
                                              std::string(kCallbackSeen) + ": vivoruvi://start1"}))
        << "each URL handled once:\n" << before << "----\n" << last;
    ASSERT_TRUE(programs == 1 || programs == 2) << programs;
    EXPECT_EQ(before.empty(), programs == 1) << "a second program keeps the first's log";
    const auto ended = stampsIn(before), began = stampsIn(last);
    if (programs == 2 && !ended.empty() && !began.empty()) {
      EXPECT_LE(ended.back(), began.front()) << "two programs ran at once:\n" << before << "----\n" << last;
    }
  }
}

// A data root of 200 characters: the program listens, `vexlo URL` hands its
// URL over, in the printable form in the log; the log of the running
// program stays whole, and the next run keeps it as vexlo.log.1.
TEST(DataRoot, ALongDataRootTakesURLsAndItsLogsAreKept) {
  vxtest::TempDir home;
  std::string root = home.path();
  while (root.size() < 200) root += "/" + std::string(std::min<size_t>(40, 199 - root.size()), 'd');
  auto running = startIdleProgram(home, root);
  ASSERT_FALSE(::testing::Test::HasFailure());
  const std::string before = e2e::fileText(root + "/vexlo.log");
  ASSERT_FALSE(before.empty());

  // Handed over as a browser does, after "--" (which ends the options), and
  // with a right-to-left override and bytes that are no UTF-8, which the
  // log shows escaped.
  vxtest::TempDir browser;
  const struct {
    std::vector<std::string> argv;
    std::string logged;
  } handOvers[] = {
      {{VX_VEXLO_PATH, "vivoruvi://auth?oauth_token=T"}, "vivoruvi://auth"},
      {{VX_VEXLO_PATH, "--", "vivoruvi://dashes?oauth_token=T"}, "vivoruvi://dashes"},
      {{VX_VEXLO_PATH, "vivoruvi://evil\xe2\x80\xaegnp.exe\xff\xfe?oauth_token=T"},
       "vivoruvi://evil\\xe2\\x80\\xaegnp.exe\\xff\\xfe"},
  };
  std::vector<std::string> expected;
  for (const auto& h : handOvers) {
    const auto handed = e2e::runIn(browser.path(), h.argv, environmentFor(root));
    EXPECT_EQ(handed.status, 0) << handed.err;
    EXPECT_EQ(handed.err, "");
    expected.push_back(std::string(kCallbackSeen) + ": " + h.logged);
  }
  EXPECT_TRUE(e2e::waitFor([&] { return callbacksIn(e2e::fileText(root + "/vexlo.log")).size() >= 3; }, 60));
  const std::string log = e2e::fileText(root + "/vexlo.log");
  EXPECT_EQ(callbacksIn(log), expected) << log;
  EXPECT_EQ(log.find("\xe2\x80\xae"), std::string::npos) << "no bidirectional control reaches the log as it is";
  EXPECT_EQ(log.rfind(before, 0), 0u) << "the running program's log is whole";

  kill(running->pid(), SIGTERM);
  const auto ended = running->finish(kHangGuardSeconds);
  EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
  const std::string previous = e2e::fileText(root + "/vexlo.log");
  const auto next = e2e::runIn(browser.path(), {VX_VEXLO_PATH}, environmentFor(root));
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(e2e::fileText(root + "/vexlo.log.1"), previous) << "the run before's log is kept";
  EXPECT_EQ(e2e::fileText(root + "/vexlo.log").find(kCallbackSeen), std::string::npos);
}

// A start that cannot reach the folder of the data root's lock and socket
// (its tmp/) cannot tell whether a program runs there: it says why and
// ends, and starts no second program.
TEST(DataRoot, AStartThatCannotReachTheSocketsFolderIsRefused) {
  vxtest::TempDir home;
  const std::string root = home.file("data");
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  std::ofstream(root + "/tmp") << "in the way";
  for (const auto& argv : {std::vector<std::string>{VX_VEXLO_PATH, "vivoruvi://auth?x"}, {VX_VEXLO_PATH}}) {
    SCOPED_TRACE(argv.size() == 2 ? "vexlo URL" : "vexlo");
    const auto run = e2e::runIn(home.path(), argv, environmentFor(root));
    EXPECT_EQ(run.status, 1) << run.err;
    ASSERT_EQ(e2e::linesOf(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(root + "/tmp is not a folder"), std::string::npos) << run.err;
    EXPECT_FALSE(std::ifstream(home.file("vexlo-output/home.png")).good()) << "no program ran";
    EXPECT_FALSE(std::ifstream(root + "/vexlo.log").good());
  }
}

// The lock lies in the data root whatever runtime folder a start sees: a
// start from a desktop session ($XDG_RUNTIME_DIR set) and one from a
// terminal without it (sudo, cron) meet, in either order. The second
// headless run is refused; a second start with a URL hands it over.
TEST(DataRoot, StartsThatSeeAnotherRuntimeFolderFindTheRunningProgram) {
  for (const bool firstSeesRuntime : {true, false}) {
    SCOPED_TRACE(firstSeesRuntime ? "the running program sees XDG_RUNTIME_DIR" : "the later starts see XDG_RUNTIME_DIR");
    vxtest::TempDir home;
    const std::string root = home.file("data");
    const std::string runtime = home.file("run");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    auto seeing = environmentFor(root);
    seeing.push_back("XDG_RUNTIME_DIR=" + runtime);
    const auto blind = environmentFor(root);
    auto running = startIdleProgram(home, firstSeesRuntime ? seeing : blind);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const auto& later = firstSeesRuntime ? blind : seeing;

    vxtest::TempDir second;
    const auto headless = e2e::runIn(second.path(), {VX_VEXLO_PATH, "--headless"}, later);
    EXPECT_EQ(headless.status, 1) << headless.err;
    EXPECT_NE(headless.err.find("Vexlo already runs on the data root " + root), std::string::npos) << headless.err;
    EXPECT_FALSE(std::ifstream(second.file("vexlo-output/home.png")).good()) << "no second program ran";

    const auto handed = e2e::runIn(second.path(), {VX_VEXLO_PATH, "vivoruvi://auth?later"}, later);
    EXPECT_EQ(handed.status, 0) << handed.err;
    EXPECT_FALSE(std::ifstream(second.file("vexlo-output/home.png")).good()) << "no second program ran";
    EXPECT_TRUE(e2e::waitFor([&] { return !callbacksIn(e2e::fileText(root + "/vexlo.log")).empty(); }, 60));
    EXPECT_EQ(callbacksIn(e2e::fileText(root + "/vexlo.log")),
              std::vector<std::string>{std::string(kCallbackSeen) + ": vivoruvi://auth"});

    kill(running->pid(), SIGTERM);
    const auto ended = running->finish(kHangGuardSeconds);
    EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
  }
}

// From `main`'s first line an ending signal waits for the program to take
// it: a start waiting for a program that holds the data root but does not
// answer (the test holds the lock here) ends on SIGTERM by its own hand,
// as a shell expects (128 + the signal), rather than being cut off.
TEST(DataRoot, AStartWaitingForTheRunningProgramEndsOnASignal) {
  vxtest::TempDir home;
  const std::string root = home.file("data");
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  const auto place = plat::UrlHandOff::placeFor(plat::HeldPath(root));
  ASSERT_EQ(mkdir(place.folder.reach().c_str(), 0700), 0);
  auto held = plat::InstanceLock::tryTake(place.lock.reach());
  ASSERT_TRUE(held.ok() && held->held());
  e2e::StartedProgram waiting(home.path(), {VX_VEXLO_PATH, "vivoruvi://auth?x"}, environmentFor(root));
  ASSERT_TRUE(waiting.started());
  // A SIGTERM sent now waits for the program to take it when the program
  // still runs and its main thread blocks the signal, or sleeps in
  // sigtimedwait: that call lets the signals it waits for through while it
  // sleeps, so the blocked set alone shows SIGTERM only in the instants
  // between two waits, which a test on a loaded machine can miss until the
  // program has ended (a process that has ended keeps its last mask).
  const std::string proc = "/proc/" + std::to_string(waiting.pid());
  auto waitsForTheSignal = [&] {
    bool running = false, blocked = false;
    std::istringstream lines(e2e::fileText(proc + "/status"));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("State:", 0) == 0) running = line.find_first_of("ZX", 6) == std::string::npos;
      if (line.rfind("SigBlk:", 0) == 0) blocked = (std::strtoull(line.c_str() + 7, nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    if (!running) return false;
    if (blocked) return true;
    long call = -1;
    std::istringstream(e2e::fileText(proc + "/syscall")) >> call;
    return call == SYS_rt_sigtimedwait;
  };
  ASSERT_TRUE(e2e::waitFor(waitsForTheSignal, 60)) << "SIGTERM is blocked from the first line";
  kill(waiting.pid(), SIGTERM);
  const auto run = waiting.finish(60);
  EXPECT_FALSE(run.hung);
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
  EXPECT_FALSE(std::ifstream(root + "/vexlo.log").good()) << "a hand-off never opens the log";
}

// A data root is used only when it is the user's own and no one else can
// write in it or in a folder above it: otherwise every start says so in one
// line, naming the folder at fault, and ends with status 1, making and
// writing nothing there.
TEST(DataRoot, ARootNotTheUsersOwnIsRefused) {
  vxtest::TempDir home;
  const std::string open = home.file("open");
  ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  const std::string shared = home.file("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  const std::string others = vxtest::otherUsersFolder(home.file("others"), 0755);
  // A link of the user's own, to a folder of the user's own, in a folder
  // others can write in: they could point it elsewhere.
  const std::string linked = home.file("linked");
  ASSERT_EQ(mkdir(linked.c_str(), 0700), 0);
  const std::string links = home.file("links");
  ASSERT_EQ(mkdir(links.c_str(), 0777), 0);
  ASSERT_EQ(chmod(links.c_str(), 0777), 0);
  ASSERT_EQ(symlink(linked.c_str(), (links + "/data").c_str()), 0);
  // A path of 900 bytes under a folder all may write in: the sentence keeps
  // the folder's own name and the reason.
  std::string deep = home.path();
  while (deep.size() < 450) deep += "/" + std::string(std::min<size_t>(100, 449 - deep.size()), 'o');
  std::filesystem::create_directories(deep);
  const std::string deepOpen = deep + "/open";
  ASSERT_EQ(mkdir(deepOpen.c_str(), 0777), 0);
  ASSERT_EQ(chmod(deepOpen.c_str(), 0777), 0);
  std::string deepRoot = deepOpen;
  while (deepRoot.size() < 900) deepRoot += "/" + std::string(std::min<size_t>(100, 899 - deepRoot.size()), 'r');
  const struct {
    const char* name;
    std::string root, reason, untouched;
  } cases[] = {
      {"all may write in it", open, "lets other users write in it (mode 777)", open},
      {"another user's", others, "belongs to another user", others == "/" ? "" : others},
      {"all may write in a folder above it", shared + "/vroot",
       "the folder " + shared + " above it lets other users write in it (mode 777)", shared},
      {"a link in a folder all may write in", links + "/data",
       "the folder " + links + " above it lets other users write in it (mode 777)", linked},
      {"900 bytes long, under a folder all may write in", deepRoot,
       "/open above it lets other users write in it (mode 777)", deepOpen},
  };
  for (const auto& c : cases) {
    for (const auto& argv : {std::vector<std::string>{VX_VEXLO_PATH, "vivoruvi://auth?x"}, {VX_VEXLO_PATH}}) {
      SCOPED_TRACE(std::string(c.name) + (argv.size() == 2 ? ": vexlo URL" : ": vexlo"));
      const auto run = e2e::runIn(home.path(), argv, environmentFor(c.root));
      EXPECT_EQ(run.status, 1) << run.err;
      ASSERT_EQ(e2e::linesOf(run.err).size(), 1u) << run.err;
      EXPECT_NE(run.err.find("vexlo: Vexlo keeps nothing in the data root " + c.root.substr(0, 40)), std::string::npos)
          << run.err;
      EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
      EXPECT_TRUE(run.err.ends_with("(see VEXLO_HOME)\n")) << "the sentence is whole: " << run.err;
      EXPECT_FALSE(std::ifstream(home.file("vexlo-output/home.png")).good()) << "no program ran";
      if (!c.untouched.empty()) {
        EXPECT_TRUE(std::filesystem::is_empty(c.untouched)) << "nothing was made there";
      }
    }
  }
}

// The data root is opened once, when it is judged, and what the program
// writes after that reaches the folder judged wherever it is moved: a root
// renamed away while the program runs, a link put in its place, leads
// nothing into the link's folder.
TEST(DataRoot, ARootSwappedForALinkWhileTheProgramRunsLeadsNothingThere) {
  vxtest::TempDir home;
  const std::string root = home.file("data"), moved = home.file("moved"), planted = home.file("planted");
  // Home, then (after time enough for the swap) the settings' watermark
  // switch, which writes the defaults.
  const std::string script = home.file("toggle.script");
  std::ofstream(script) << "wait 1.0\nscreenshot home\nidle 8\ntap 36 532\nwait 1.2\ntap 157 80\nwait 0.6\n"
                           "screenshot toggled\nidle 900\n";
  auto running = std::make_unique<e2e::StartedProgram>(
      home.path(), std::vector<std::string>{VX_VEXLO_PATH, "--headless", "--script", script, "--output", home.file("shots")},
      environmentFor(root));
  ASSERT_TRUE(e2e::waitFor([&] { return std::ifstream(home.file("shots/home.png")).good(); }, kHangGuardSeconds));
  ASSERT_EQ(rename(root.c_str(), moved.c_str()), 0);
  ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
  ASSERT_EQ(symlink(planted.c_str(), root.c_str()), 0);
  ASSERT_TRUE(e2e::waitFor([&] { return std::ifstream(home.file("shots/toggled.png")).good(); }, kHangGuardSeconds));
  // The lock and the socket are used again after the swap: a start on the
  // root's new name finds the program, which logs the URL into its own log.
  vxtest::TempDir later;
  const auto handed = e2e::runIn(later.path(), {VX_VEXLO_PATH, "vivoruvi://auth?after-the-swap"}, environmentFor(moved));
  EXPECT_EQ(handed.status, 0) << handed.err;
  EXPECT_FALSE(std::ifstream(later.file("vexlo-output/home.png")).good()) << "no second program ran";
  EXPECT_TRUE(e2e::waitFor([&] { return !callbacksIn(e2e::fileText(moved + "/vexlo.log")).empty(); }, 60));
  kill(running->pid(), SIGTERM);
  const auto ended = running->finish(kHangGuardSeconds);
  EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
  std::string landed;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(planted)) landed += entry.path().string() + "\n";
  EXPECT_EQ(landed, "") << "these reached the folder put in the root's place";
  EXPECT_TRUE(std::ifstream(moved + "/defaults").good()) << "the defaults reach the root that was judged";
  e2e::expectDataRootWhole(moved);
}

// The lock is the data root's, not its path's: a root renamed while its
// program runs still has that one program. A headless start on the new
// name is refused; `vexlo URL` there hands over.
TEST(DataRoot, ARootRenamedWhileItsProgramRunsHasThatOneProgram) {
  vxtest::TempDir home;
  const std::string root = home.file("a"), renamed = home.file("b");
  auto running = startIdleProgram(home, root);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_EQ(rename(root.c_str(), renamed.c_str()), 0);

  vxtest::TempDir second;
  const auto headless = e2e::runIn(second.path(), {VX_VEXLO_PATH, "--headless"}, environmentFor(renamed));
  EXPECT_EQ(headless.status, 1) << headless.err;
  EXPECT_NE(headless.err.find("Vexlo already runs on the data root " + renamed), std::string::npos) << headless.err;
  EXPECT_FALSE(std::ifstream(second.file("vexlo-output/home.png")).good()) << "no second program ran";
  const auto handed = e2e::runIn(second.path(), {VX_VEXLO_PATH, "vivoruvi://auth?renamed"}, environmentFor(renamed));
  EXPECT_EQ(handed.status, 0) << handed.err;
  EXPECT_FALSE(std::ifstream(second.file("vexlo-output/home.png")).good()) << "no second program ran";
  EXPECT_TRUE(e2e::waitFor([&] { return !callbacksIn(e2e::fileText(renamed + "/vexlo.log")).empty(); }, 60));
  EXPECT_FALSE(std::ifstream(renamed + "/vexlo.log.1").good()) << "the running program's log was set aside";

  kill(running->pid(), SIGTERM);
  const auto ended = running->finish(kHangGuardSeconds);
  EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
}

// A data root that is the user's own link (set as VEXLO_HOME, or in the
// default root's place, to a folder on another disk, say) is followed: the
// program runs and writes into the folder the link leads to, and the link
// stays as it was.
TEST(DataRoot, ARootThatIsTheUsersOwnLinkWritesWhereItLeads) {
  for (const bool byDefault : {false, true}) {
    SCOPED_TRACE(byDefault ? "the default root" : "VEXLO_HOME");
    vxtest::TempDir home;
    const std::string target = home.file("disk/vexlo");
    std::filesystem::create_directories(target);
    ASSERT_EQ(chmod(home.file("disk").c_str(), 0700), 0);
    ASSERT_EQ(chmod(target.c_str(), 0700), 0);
    const std::string link = byDefault ? home.file(".local/share/vexlo") : home.file("data");
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    auto environment = environmentFor(link);
    if (byDefault) {
      std::replace(environment.begin(), environment.end(), "VEXLO_HOME=" + link, std::string("VEXLO_HOME"));
      environment.push_back("XDG_DATA_HOME");
      environment.push_back("HOME=" + home.path());
    }
    vxtest::TempDir start;
    const auto run = e2e::runIn(start.path(), {VX_VEXLO_PATH}, environment);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::ifstream(start.file("vexlo-output/home.png")).good()) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(e2e::fileText(target + "/vexlo.log"), "");
    EXPECT_TRUE(std::ifstream(target + "/defaults").good());
    struct stat st {};
    ASSERT_EQ(stat((target + "/tmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

// A path the program reaches through its held root is named by the
// folder's path in every line a person reads: a folder in the log's place
// (the program runs, its diagnostics on the terminal) or in the lock's (the
// start is refused).
TEST(DataRoot, WhatStandsInTheLogsOrTheLocksPlaceIsNamedByItsPath) {
  const struct {
    const char* name;
    const char* taken;  // made a folder, with a file in it
    int status;
    const char* said;
  } cases[] = {
      {"the log", "vexlo.log", 0, "LogFile: cannot open %s/vexlo.log: Is a directory; diagnostics stay on the terminal"},
      {"the lock", "tmp/hand-off.lock", 1, "the lock %s/tmp/hand-off.lock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::TempDir home;
    const std::string root = home.file("data");
    std::filesystem::create_directories(root + "/tmp");
    // The log is set aside as vexlo.log.1 first: a full folder there keeps
    // it in its place.
    for (const std::string& taken : {std::string(c.taken), std::string(c.taken) + ".1"}) {
      std::filesystem::create_directories(root + "/" + taken);
      std::ofstream(root + "/" + taken + "/in-the-way") << "x";
    }
    ASSERT_EQ(chmod(root.c_str(), 0700), 0);
    ASSERT_EQ(chmod((root + "/tmp").c_str(), 0700), 0);
    const auto run = e2e::runIn(home.path(), {VX_VEXLO_PATH}, environmentFor(root));
    EXPECT_EQ(run.status, c.status) << run.err;
    char said[512];
    std::snprintf(said, sizeof said, c.said, root.c_str());
    EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    for (const auto& line : e2e::linesOf(run.err))
      EXPECT_EQ(line.find("/proc/self/fd"), std::string::npos) << line;
  }
}

// A data root whose real path is longer than the kernel tells through
// /proc (4096 bytes): the camera shows its pose figure, and what a person
// is told names the root as it was given.
TEST(DataRoot, ARootPastPathMaxShowsItsPoseAndIsNamedByItsPath) {
  vxtest::TempDir home;
  std::string above = home.path();
  while (above.size() < 3850) above += "/" + std::string(std::min<size_t>(200, 3849 - above.size()), 'd');
  std::filesystem::create_directories(above);
  const std::string root = above + "/" + std::string(250, 'r');
  const std::string script = home.file("camera.script");
  std::ofstream(script) << "wait 1.5\ntap 160 281\nwait 1.0\nidle 0.5\nscreenshot camera\nidle 900\n";
  e2e::StartedProgram running(
      home.path(), {VX_VEXLO_PATH, "--headless", "--script", script, "--output", home.file("shots")},
      environmentFor(root));
  ASSERT_TRUE(e2e::waitFor([&] { return std::ifstream(home.file("shots/camera.png")).good(); }, kHangGuardSeconds));
  // The figure's body over the test pattern's magenta bar.
  auto shot = plat::Image::load(home.file("shots/camera.png"));
  ASSERT_TRUE(shot);
  const plat::RGBA8 body = (*shot)->pixelAt(300, 600);
  EXPECT_GT(body.g, 60) << "the pose figure shows";

  vxtest::TempDir second;
  const auto headless = e2e::runIn(second.path(), {VX_VEXLO_PATH, "--headless"}, environmentFor(root));
  EXPECT_EQ(headless.status, 1) << headless.err;
  EXPECT_NE(headless.err.find("Vexlo already runs on the data root " + root.substr(0, 40)), std::string::npos)
      << headless.err;
  EXPECT_EQ(headless.err.find("/proc/self/fd"), std::string::npos) << headless.err;
  kill(running.pid(), SIGTERM);
  const auto ended = running.finish(kHangGuardSeconds);
  EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
  EXPECT_EQ(ended.err.find("/proc/self/fd"), std::string::npos) << ended.err;
}

// Without /proc (here a mount namespace with an empty folder over it, which
// takes the superuser) the held root cannot be reached by a path: the start
// says that /proc is needed, in one sentence naming the root, and makes
// nothing: not in a root that exists, nor a root or the folders above it
// that do not yet.
TEST(DataRoot, AStartWithoutProcSaysThatItIsNeeded) {
  vxtest::TempDir home;
  if (e2e::runIn(home.path(), {"/usr/bin/unshare", "--mount", "true"}, {}).status != 0)
    GTEST_SKIP() << "no mount namespace can be made here";
  std::filesystem::create_directory(home.file("data"));
  for (const std::string& root : {home.file("data"), home.file("new/above/data")}) {
    SCOPED_TRACE(root);
    // The sanitizers' leak check reads /proc too, and fails without it.
    auto environment = environmentFor(root);
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    const auto run = e2e::runIn(home.path(),
                                {"/usr/bin/unshare", "--mount", "--propagation", "private", "sh", "-c",
                                 "mount -t tmpfs none /proc && exec \"$0\"", VX_VEXLO_PATH},
                                environment);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("vexlo: Vexlo needs /proc mounted to keep its data root " + root +
                           " open while it runs, and it is not\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("/proc/self/fd"), std::string::npos) << run.err;
    EXPECT_FALSE(std::ifstream(home.file("vexlo-output/home.png")).good()) << "no program ran";
    EXPECT_TRUE(std::filesystem::is_empty(home.file("data"))) << "nothing was made in the root";
    EXPECT_FALSE(std::filesystem::exists(home.file("new"))) << "no folder was made on the way to the root";
  }
}

// A runtime folder others can write in is not used for the hand-off: the
// program runs with its socket in the data root's tmp/, and puts nothing
// in that folder.
TEST(DataRoot, ARuntimeFolderOthersCanWriteInIsNotUsed) {
  vxtest::TempDir home;
  const std::string open = home.file("run");
  ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  for (const auto& runtime : {open, vxtest::otherUsersFolder(home.file("others"), 0755)}) {
    SCOPED_TRACE(runtime);
    vxtest::TempDir start;
    auto environment = environmentFor(home.file("data"));
    environment.push_back("XDG_RUNTIME_DIR=" + runtime);
    const auto run = e2e::runIn(start.path(), {VX_VEXLO_PATH, "vivoruvi://auth?x"}, environment);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::ifstream(start.file("vexlo-output/home.png")).good()) << run.err;
    if (runtime != "/") {
      EXPECT_TRUE(std::filesystem::is_empty(runtime)) << "nothing was made there";
    }
  }
}

// A running program that is stopped (Ctrl-Z, a debugger) answers no one,
// and its queue of connections fills: every later `vexlo URL`, those that
// found room in the queue and those that did not, says so in one line and
// ends with status 1 within its deadline instead of waiting for ever.
TEST(DataRoot, AStoppedProgramMakesEveryLaterStartEndWithStatusOne) {
  vxtest::TempDir home;
  const std::string root = home.file("data");
  auto running = startIdleProgram(home, root);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_EQ(kill(running->pid(), SIGSTOP), 0);
  constexpr int kStarts = 12;  // more than the listener's queue holds
  std::vector<std::unique_ptr<vxtest::TempDir>> folders;
  std::vector<std::unique_ptr<e2e::StartedProgram>> starts;
  for (int i = 0; i < kStarts; ++i) {
    folders.push_back(std::make_unique<vxtest::TempDir>());
    starts.push_back(std::make_unique<e2e::StartedProgram>(
        folders.back()->path(), std::vector<std::string>{VX_VEXLO_PATH, "vivoruvi://auth?n=" + std::to_string(i)},
        environmentFor(root)));
  }
  // One bound for all of them: those that wait for ever are not each
  // waited for in full.
  const auto by = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangGuardSeconds);
  for (int i = 0; i < kStarts; ++i) {
    SCOPED_TRACE("start " + std::to_string(i));
    const auto run = starts[i]->finish(
        std::max(0.0, std::chrono::duration<double>(by - std::chrono::steady_clock::now()).count()));
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(e2e::linesOf(run.err),
              std::vector<std::string>{
                  "vexlo: the URL was not handed over: the program running on this data root does not answer"});
  }
  kill(running->pid(), SIGCONT);
  kill(running->pid(), SIGTERM);
  const auto ended = running->finish(kHangGuardSeconds);
  EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
}

}  // namespace data_root_test
