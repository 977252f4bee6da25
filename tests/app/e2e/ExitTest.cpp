// The program ends cleanly whatever still runs: at the end of a script, on
// SIGTERM and on SIGINT, with an upload, analytics sending and slow replies
// under way, and when many run side by side on a busy machine. In the
// sanitizer build a use of something the exit already destroyed shows as a
// report on stderr; a wait on it shows as a hang.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ExitChecks.h"
#include "FlickrFakeProcess.h"
#include "ProgramRun.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"

namespace exit_test {

// Generous: a sanitizer build on a loaded two-core machine. A program that
// waits for ever at exit is killed here and the test fails.
constexpr double kHangGuardSeconds = 240;

// The environment of the terminal test: no display, the sound device probed
// through ALSA, a store that refuses, a fresh data root.
std::vector<std::string> terminalEnvironment(const vxtest::TempDir& home) {
  return {"DISPLAY", "WAYLAND_DISPLAY", "VEXLO_AUDIO", "VEXLO_ALBUM", "VEXLO_HOME=" + home.file("data"),
          "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources", "SDL_AUDIODRIVER=alsa",
          "VEXLO_SETTING_StoreContentServer=http://127.0.0.1:9", "LSAN_OPTIONS=print_suppressions=0"};
}

// Exit is where threads still running meet objects already destroyed; the
// more processes share the cores, the wider that window. A handful of
// headless launches side by side, each on its own data root.
TEST(Exit, HeadlessRunsSideBySideEndWithoutASanitizerReport) {
  constexpr int kRuns = 6;
  std::vector<std::unique_ptr<vxtest::TempDir>> homes;
  std::vector<std::unique_ptr<e2e::StartedProgram>> started;
  for (int i = 0; i < kRuns; ++i) {
    homes.push_back(std::make_unique<vxtest::TempDir>());
    started.push_back(
        std::make_unique<e2e::StartedProgram>(homes.back()->path(), std::vector<std::string>{VX_VEXLO_PATH},
                                              terminalEnvironment(*homes.back())));
    ASSERT_TRUE(started.back()->started());
  }
  for (int i = 0; i < kRuns; ++i) {
    const auto run = started[i]->finish(kHangGuardSeconds);
    EXPECT_FALSE(run.hung) << "run " << i;
    EXPECT_EQ(run.status, 0) << "run " << i << ": " << run.err;
    EXPECT_FALSE(e2e::hasSanitizerReport(run.err)) << "run " << i << ":\n" << run.err;
    e2e::expectNothingLeftRunning(homes[i]->file("data"));
  }
}

// A proxy that takes every connection and never answers holds the store's
// requests and the release-notes lookup when the script ends; the program
// still ends, as it does when a server is silent.
TEST(Exit, AProxyThatNeverAnswersDoesNotHoldTheEnd) {
  vxtest::LoopbackHttpServer silent([](const vxtest::LoopbackRequest&) {
    vxtest::LoopbackResponse held;
    held.hold = true;
    return held;
  });
  vxtest::TempDir home;
  const std::string script = home.file("silent.script");
  std::ofstream(script) << "wait 3\nscreenshot home\n";
  e2e::StartedProgram program(
      home.path(),
      std::vector<std::string>{VX_VEXLO_PATH, "--headless", "--script", script, "--output", home.file("shots")},
      std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "no_proxy", "NO_PROXY", "VEXLO_HOME=" + home.file("data"),
                               "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources", "VEXLO_AUDIO=off",
                               "VEXLO_SETTING_CameraImage=" + vxtest::testDataPath("astronaut.png"),
                               "VEXLO_SETTING_StoreContentServer=http://store.vexlo.test",
                               "VEXLO_SETTING_ReleaseNotesLookupURL=https://lookup.vexlo.test/lookup",
                               "http_proxy=" + silent.url(""), "https_proxy=" + silent.url(""),
                               "LSAN_OPTIONS=print_suppressions=0"});
  ASSERT_TRUE(program.started());
  const auto run = program.finish(kHangGuardSeconds);
  EXPECT_FALSE(run.hung);
  EXPECT_EQ(run.status, 0) << run.err;
  bool lookupWaited = false;
  for (const auto& r : silent.requests()) lookupWaited |= r.method == "CONNECT" && r.target == "lookup.vexlo.test:443";
  EXPECT_TRUE(lookupWaited) << "the lookup was under way when the program ended";
  e2e::expectNothingLeftRunning(home.file("data"));
  silent.releaseHeld();
}

// Take Photo, the tips away, the shutter, the result; Share, Flickr (a
// request token, the sign-in page opened), the callback with the verifier,
// and the upload under way (never answered: the test's API server holds it).
const char* const kUploading =
    "wait 1.5\ntap 160 281\nwait 1.0\nidle 0.5\ntap 160 284\nwait 0.3\ntap 160 284\nwait 0.3\nidle 0.5\n"
    "tap 162 524\nsettle 60\nwait 1.5\ntap 283 532\nwait 1.0\ntap 255 393\nwait 1.0\nsettle 10\n"
    "open-url vivoruvi://auth?oauth_token=DEMOREQ&oauth_verifier=DEMOVER\nidle 0.6\nwait 0.6\nscreenshot uploading\n";

struct EndingCase {
  const char* name;
  std::string script;
  int signal;  // sent once the screenshot "uploading" or "home" is written; 0: the script's end ends it
  int expectedStatus;
};

// Each way of ending, at a moment when work is under way: the Flickr upload
// waits for its answer with the share box open, analytics is sending its
// first report to a collector that never answers (its TLS handshake stalls),
// and the store's catalogue request waits on a server that holds it. Every
// run has the work under way when it ends, so a lost step of the shutdown
// order shows in its log each time.
TEST(Exit, EndsCleanlyWhateverIsUnderWay) {
  const std::vector<EndingCase> cases = {
      {"the script ends during an upload", kUploading, 0, 0},
      {"SIGTERM during an upload", std::string(kUploading) + "idle 900\n", SIGTERM, 128 + SIGTERM},
      {"SIGINT with a slow reply pending", "wait 1.5\nscreenshot home\nidle 900\n", SIGINT, 128 + SIGINT},
  };
  vxtest::LoopbackHttpServer stalled([](const vxtest::LoopbackRequest&) {
    vxtest::LoopbackResponse held;
    held.hold = true;
    return held;
  });
  // Flickr's API: REST calls answered, the upload held.
  vxtest::LoopbackHttpServer api([](const vxtest::LoopbackRequest& request) {
    vxtest::LoopbackResponse response;
    if (request.path() == "/services/upload/")
      response.hold = true;
    else
      response.body = "<?xml version=\"1.0\"?>\n<rsp stat=\"ok\"></rsp>\n";
    return response;
  });
  struct Running {
    std::unique_ptr<vxtest::TempDir> home;
    std::unique_ptr<e2e::FlickrFakeProcess> flickr;
    std::unique_ptr<e2e::StartedProgram> program;
  };
  std::vector<Running> runs;
  for (const auto& c : cases) {
    Running r;
    r.home = std::make_unique<vxtest::TempDir>();
    r.flickr = std::make_unique<e2e::FlickrFakeProcess>(r.home->file("flickr"));
    ASSERT_FALSE(r.flickr->address().empty()) << "the Flickr stand-in listens";
    const std::string script = r.home->file("ending.script");
    std::ofstream(script) << c.script;
    const std::string flickr = r.flickr->address();
    r.program = std::make_unique<e2e::StartedProgram>(
        r.home->path(), std::vector<std::string>{VX_VEXLO_PATH, "--headless", "--script", script, "--output", r.home->file("shots")},
        std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "VEXLO_HOME=" + r.home->file("data"),
         "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources", "VEXLO_AUDIO=off",
         "VEXLO_SETTING_CameraImage=" + vxtest::testDataPath("astronaut.png"),
         "VEXLO_SETTING_StoreContentServer=" + stalled.url(""), "VEXLO_SETTING_AnalyticsApiKey=EXITTEST000000000000",
         "VEXLO_SETTING_AnalyticsReportURL=https://127.0.0.1:" + std::to_string(stalled.port()) + "/report",
         "VEXLO_SETTING_FlickrApiHost=" + api.url(""), "VEXLO_SETTING_FlickrWebHost=" + flickr,
         "VEXLO_SETTING_FlickrServiceHost=" + flickr, "LSAN_OPTIONS=print_suppressions=0"});
    ASSERT_TRUE(r.program->started());
    runs.push_back(std::move(r));
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    auto& r = runs[i];
    if (c.signal) {
      const std::string shot = r.home->file(c.script.find("uploading") != std::string::npos ? "shots/uploading.png"
                                                                                            : "shots/home.png");
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangGuardSeconds);
      while (!std::ifstream(shot).good() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_TRUE(std::ifstream(shot).good()) << c.name << ": the moment came";
      kill(r.program->pid(), c.signal);
    }
    const auto run = r.program->finish(kHangGuardSeconds);
    EXPECT_FALSE(run.hung) << c.name;
    EXPECT_EQ(run.status, c.expectedStatus) << c.name << ": " << run.err;
    EXPECT_FALSE(e2e::hasSanitizerReport(run.err)) << c.name << ":\n" << run.err;
    e2e::expectDataRootWhole(r.home->file("data"));
    e2e::expectNothingLeftRunning(r.home->file("data"));
  }
}

}  // namespace exit_test
