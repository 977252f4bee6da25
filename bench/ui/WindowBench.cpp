// The window host as a user runs it, on SDL's offscreen video driver (no
// display needed): CPU per second on the idle home and store screens, and
// frames shown per second and CPU per shown frame on the live camera screen
// with the simulated 720p camera, beside the camera chain benchmark's own CPU
// per frame at the same number of render threads (run from its program
// beside this one, in the same run).
//
// Each screen runs in a child process of its own (this program with
// "--screen NAME"), each on a fresh data root, so a screen starts as a first
// launch does and one screen's leftovers do not cost the next.
// Arguments: [--threads N] [--seconds S].
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "BenchEnvironment.h"
#include "Goals.h"
#include "app/VXAppDelegate.h"
#include "app/VXProgram.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A finger down and up at a point of the 320 x 568 screen, the window
// running between.
void tap(plat::WindowHost& host, double x, double y) {
  plat::Window* key = plat::Application::shared().keyWindow();
  if (!key) return;
  key->sendTouches({{0, plat::Point{x, y}, plat::TouchPhase::Began}});
  host.runFor(0.08);
  key->sendTouches({{0, plat::Point{x, y}, plat::TouchPhase::Ended}});
}

// One screen, measured: prints "SCREEN name cpu wall shown composed".
int runScreen(const std::string& screen, double seconds) {
  plat::WindowHost host(0.5);
  if (auto opened = host.open("Vexlo bench"); !opened.ok()) {
    std::fprintf(stderr, "no window: %s\n", opened.error().localizedDescription().c_str());
    return 1;
  }
  auto delegate = std::make_shared<app::VXAppDelegate>(app::wiredServices());
  plat::Application::shared().setDelegate(delegate);
  plat::Application::shared().launch();
  host.runFor(3.0);  // the launch and its animations
  if (screen == "store") {
    tap(host, 160, 441);  // "Store"
    host.runFor(3.0);
  } else if (screen == "camera") {
    tap(host, 160, 281);  // "Take Photo"
    host.runFor(2.0);
    tap(host, 160, 284);  // the first-run tips, two pages
    host.runFor(0.5);
    tap(host, 160, 284);
    host.runFor(2.0);
  }
  const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
  const int shown0 = host.framesShown(), composed0 = host.framesComposed();
  host.runFor(seconds);
  const double cpu = cpuSeconds() - cpu0, wall = wallSeconds() - wall0;
  std::printf("SCREEN %s %.6f %.6f %d %d\n", screen.c_str(), cpu, wall, host.framesShown() - shown0,
              host.framesComposed() - composed0);
  std::fflush(stdout);
  plat::Application::shared().terminate();
  delegate->waitForVersionCheck();
  host.close();
  return 0;
}

struct Measured {
  double cpu = 0, wall = 1;
  int shown = 0, composed = 0;
};

std::string selfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::optional<Measured> measureScreen(const std::string& screen, double seconds) {
  char home[] = "/tmp/vexlo-bench-window-XXXXXX";
  if (!mkdtemp(home)) return std::nullopt;
  setenv("VEXLO_HOME", home, 1);
  // The screen's own diagnostics go to a file beside its data root.
  const std::string log = std::string(home) + ".log";
  const std::string command =
      selfPath() + " --screen " + screen + " --seconds " + std::to_string(seconds) + " 2>" + log;
  std::optional<Measured> result;
  if (FILE* out = popen(command.c_str(), "r")) {
    char line[512], name[64];
    Measured m;
    while (std::fgets(line, sizeof line, out))
      if (std::sscanf(line, "SCREEN %63s %lf %lf %d %d", name, &m.cpu, &m.wall, &m.shown, &m.composed) == 5)
        result = m;
    const int status = pclose(out);
    if (status != 0 || !result)
      std::printf("  %s screen: exit status %d%s; its diagnostics are in %s\n", screen.c_str(), status,
                  result ? " after its figures" : "", log.c_str());
  }
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return result;
}

// The "Pix" contender's CPU per frame, in ms, from the camera chain
// benchmark at `threads` render threads.
std::optional<double> chainCpuMsPerFrame(int threads) {
  const auto chain = std::filesystem::path(selfPath()).parent_path().parent_path() / "camera" / "bench_camera_chain";
  if (!std::filesystem::exists(chain)) return std::nullopt;
  std::optional<double> ms;
  const std::string command = chain.string() + " " + std::to_string(threads);
  if (FILE* out = popen(command.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
      const char* pix = std::strstr(line, "Pix (NV12");
      const char* wall = pix ? std::strstr(pix, "ms wall") : nullptr;
      double cpu = 0;
      if (wall && std::sscanf(wall, "ms wall %lf ms CPU", &cpu) == 1) ms = cpu;
    }
    pclose(out);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::string screen;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--screen")) screen = argv[i + 1];
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::max(1.0, std::atof(argv[i + 1]));
  }
  if (!screen.empty()) return runScreen(screen, seconds);

  // The program's own choice of render threads unless one is given.
  const int threads = vxbench::threadsArgument(argc, argv, app::chooseRenderThreads());
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("VEXLO_AUDIO", "off", 1);
  setenv("VEXLO_RESOURCES", VX_BUILT_BUNDLE, 0);  // with the artwork drawn at build time
  setenv("VEXLO_SETTING_CameraImage", VX_SOURCE_DIR "/tests/data/astronaut.png", 0);
  // No display: the GL context comes from the surfaceless platform, as headless.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  vxbench::useHeadlessGl(threads);

  std::printf("window host, SDL offscreen driver, %d render threads, %.0f s per screen\n", threads, seconds);
  double idleWorst = -1;
  for (const char* idle : {"home", "store"}) {
    const auto m = measureScreen(idle, seconds);
    if (!m) {
      std::printf("  %s screen: failed\n", idle);
      idleWorst = 1e9;
      continue;
    }
    const double share = m->cpu / m->wall;
    std::printf("  idle %-6s %5.2f%% of a core, %d frames composed, %d shown in %.1f s\n", idle, share * 100,
                m->composed, m->shown, m->wall);
    idleWorst = std::max(idleWorst, share);
  }
  char figure[96];
  std::snprintf(figure, sizeof figure, "%.2f%% of a core (worse of the two)", idleWorst * 100);
  vxbench::printGoal("idle home and store screens in a window", "a native app (no frame when nothing changed)",
                     idleWorst < 1e9 ? figure : "failed", "<= 2% of a core", idleWorst >= 0 && idleWorst <= 0.02);

  const auto camera = measureScreen("camera", seconds);
  const auto chainMs = chainCpuMsPerFrame(threads);
  if (!camera || camera->shown == 0) {
    std::printf("  camera screen: failed\n");
    vxbench::printGoal("camera screen in a window, CPU per shown frame", "camera chain's CPU per frame", "failed",
                       "<= 1.2x its CPU", false);
    return 1;
  }
  const double fps = camera->shown / camera->wall;
  const double msPerFrame = camera->cpu / camera->shown * 1e3;
  std::printf("  camera screen: %.1f frames shown per second (%d composed), %.1f%% of a core, %.2f ms CPU per shown frame\n",
              fps, camera->composed, camera->cpu / camera->wall * 100, msPerFrame);
  if (chainMs) std::printf("  camera chain at %d threads: %.2f ms CPU per frame\n", threads, *chainMs);
  std::snprintf(figure, sizeof figure, "%.1f frames/s", fps);
  vxbench::printGoal("camera screen in a window, frames shown per second", "(report)", figure, "(report)", true);
  if (chainMs && *chainMs > 0) {
    std::snprintf(figure, sizeof figure, "%.2fx its CPU per frame", msPerFrame / *chainMs);
    vxbench::printGoal("camera screen in a window, CPU per shown frame",
                       "camera chain's CPU per frame, " + std::to_string(threads) + " threads", figure,
                       "<= 1.2x its CPU", msPerFrame / *chainMs <= 1.2);
  } else {
    std::snprintf(figure, sizeof figure, "%.2f ms (no chain figure)", msPerFrame);
    vxbench::printGoal("camera screen in a window, CPU per shown frame", "camera chain's CPU per frame", figure,
                       "<= 1.2x its CPU", false);
  }
  return 0;
}
