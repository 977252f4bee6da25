#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "support/TestEnvironment.h"

namespace {

// A user's terminal: no display, the sound device probed through ALSA (which
// complains on a machine without a card), a fresh data root. The leak
// checker's note on its suppressions belongs to the test build, not to the
// program, and is kept off stderr.
std::vector<std::string> userEnvironment(const vxtest::TempDir& home) {
  return {"DISPLAY", "WAYLAND_DISPLAY", "VEXLO_AUDIO", "VEXLO_ALBUM", "VEXLO_HOME=" + home.file("data"),
          "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources", "SDL_AUDIODRIVER=alsa",
          "VEXLO_SETTING_StoreContentServer=http://127.0.0.1:9", "LSAN_OPTIONS=print_suppressions=0"};
}

TEST(Terminal, WithoutDisplayOneLineSaysWhereTheScreenshotsGoAndDiagnosticsGoToTheLog) {
  vxtest::TempDir home;
  const auto run = e2e::runIn(home.path(), {VX_VEXLO_PATH}, userEnvironment(home));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(e2e::linesOf(run.err),
            std::vector<std::string>{"vexlo: no display found: running headless, screenshots in " +
                                     home.file("vexlo-output")});
  EXPECT_TRUE(std::ifstream(home.file("vexlo-output/home.png")).good());
  const std::string log = e2e::fileText(home.file("data/vexlo.log"));
  EXPECT_NE(log.find("curlang = en"), std::string::npos) << log;
}

// A camera picture that cannot be shown leaves the test pattern; why is in
// the log, where a user looking into it finds it.
TEST(Terminal, WhyTheCameraPictureFailedIsInTheLog) {
  vxtest::TempDir home;
  const std::string picture = home.file("half.png");
  std::ofstream(picture) << "\x89PNG\r\n\x1a\n";
  auto env = userEnvironment(home);
  env.push_back("VEXLO_SETTING_CameraImage=" + picture);
  const auto run = e2e::runIn(home.path(), {VX_VEXLO_PATH}, env);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string log = e2e::fileText(home.file("data/vexlo.log"));
  EXPECT_NE(log.find("camera image " + picture + ": The file ends before the picture does."), std::string::npos) << log;
}

TEST(Terminal, VerboseKeepsDiagnosticsOnTheTerminal) {
  vxtest::TempDir home;
  const auto run = e2e::runIn(home.path(), {VX_VEXLO_PATH, "--headless", "--verbose"}, userEnvironment(home));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("curlang = en"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("no display found"), std::string::npos) << "--headless was asked for";
  EXPECT_FALSE(std::ifstream(home.file("data/vexlo.log")).good());
}

TEST(Terminal, HelpListsWhatAUserCanSet) {
  vxtest::TempDir home;
  const auto run = e2e::runIn(home.path(), {VX_VEXLO_PATH, "--help"}, userEnvironment(home));
  ASSERT_EQ(run.status, 0);
  for (const char* item : {"VEXLO_HOME", "VEXLO_SETTING_<key>", "VEXLO_SETTING_CameraImage=",
                           "VEXLO_SETTING_StoreContentServer=", "VEXLO_AUDIO=off", "right-button drag tilts",
                           "--verbose", "LP_NUM_THREADS", "VEXLO_SETTING_URLHandlerProgram=", "vexlo URL", "xdg-open",
                           "256 MB and 16384 x 16384 pixels"})
    EXPECT_NE(run.out.find(item), std::string::npos) << item;
  EXPECT_EQ(run.err, "");
}

// What `vexlo URL` refuses it says in one line that a terminal prints as
// it is: the URL's control bytes shown, not obeyed, a long one cut short.
// An option it does not know gets one line too, not the whole usage.
// Nothing starts, and the log is not touched.
TEST(Terminal, RefusedURLsAreSaidInOneSafeLine) {
  const struct {
    const char* name;
    std::vector<std::string> urls;
    std::string said;
  } cases[] = {
      {"two URLs", {"vivoruvi://auth?a", "vivoruvi://auth?b"}, "vexlo: one URL at a time, please (2 were given)"},
      {"an escape sequence", {"vivoruvi://auth\x1b]0;owned\x07"}, "not opening vivoruvi://auth\\x1b]0;owned\\x07: "},
      {"a long URL", {"https://example.com/" + std::string(5000, 'a')}, "... (5020 bytes): the message is longer"},
      {"an unknown option", {"-vivoruvi://x"}, "vexlo: unknown option -vivoruvi://x (vexlo --help lists them)"},
      {"an unknown option with an escape sequence", {"--\x1b]0;owned\x07"}, "unknown option --\\x1b]0;owned\\x07"},
      // "--" ends the options: what follows is a URL even when it looks
      // like an option, so a page cannot make a browser's `vexlo -- %u`
      // run anything but a hand-over.
      {"an option after --", {"--", "--version"}, "vexlo: not opening --version: not a URL"},
      {"a dash after --", {"--", "-vivoruvi://x"}, "vexlo: not opening -vivoruvi://x: not a URL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::TempDir home;
    std::vector<std::string> argv{VX_VEXLO_PATH};
    argv.insert(argv.end(), c.urls.begin(), c.urls.end());
    const auto run = e2e::runIn(home.path(), argv, userEnvironment(home));
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(e2e::linesOf(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.out, "") << "no usage";
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_LT(run.err.size(), 400u);
    for (unsigned char ch : run.err) EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << int(ch);
    EXPECT_FALSE(std::ifstream(home.file("data/vexlo.log")).good());
  }
}

// A reader that goes away (the pipe of `vexlo --help | true`) makes the
// program's writes fail; SIGPIPE never ends it. Started with the signal at
// its default action, as a shell starts it.
TEST(Terminal, AReaderThatGoesAwayDoesNotEndTheProgram) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(VX_VEXLO_PATH), const_cast<char*>("--help"), nullptr};
  pid_t pid = -1;
  const int started = posix_spawn(&pid, VX_VEXLO_PATH, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);
  ASSERT_EQ(started, 0);
  int status = 0;
  if (!e2e::waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "vexlo --help did not end";
  }
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
