// Closing the program's window, in a window under Xvfb: the close button
// (the window manager's WM_DELETE_WINDOW, which an X client sends here as a
// window manager would), SIGTERM and SIGHUP all take the window off the
// screen at once, before the program's shutdown work is done, and the
// program then ends by itself, its data root whole. The times are printed,
// not asserted: where it matters, the test holds the program at a point
// (its launch, its exit) and looks at the order of events.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) must not reach its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ExitChecks.h"
#include "ProgramRun.h"
#include "support/TestEnvironment.h"
#include "support/Xvfb.h"

namespace window_close_test {

using Clock = std::chrono::steady_clock;

constexpr double kHangGuardSeconds = 120;

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// The top-level window whose _NET_WM_PID is `pid`, or 0.
Window windowOf(Display* display, pid_t pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && format == 32 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid)
      found = children[i];
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

// Whether `window` is on the screen (mapped); false once it is unmapped or gone.
bool isShown(Display* display, Window window) {
  XWindowAttributes attributes{};
  XSync(display, False);
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// What the window manager sends when the close button is pressed.
void pressCloseButton(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

// The environment of a window test: the program on `x`, a fresh data root.
std::vector<std::string> windowEnvironment(const vxtest::Xvfb& x, const vxtest::TempDir& home) {
  return {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY", "VEXLO_HOME=" + home.file("data"),
          "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources", "VEXLO_AUDIO=off",
          "VEXLO_SETTING_StoreContentServer=http://127.0.0.1:9", "LSAN_OPTIONS=print_suppressions=0"};
}

// The program's window once it is on the screen, or 0 after the guard.
Window shownWindowOf(Display* display, pid_t pid) {
  Window window = 0;
  const auto guard = Clock::now() + std::chrono::duration<double>(kHangGuardSeconds);
  while (Clock::now() < guard && !(window && isShown(display, window))) {
    window = windowOf(display, pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return window;
}

// Waits (real time, at most `seconds`) until `done` holds.
bool waitFor(const std::function<bool()>& done, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The program's exit status once it ended (killed after `seconds`).
std::optional<int> endOf(pid_t pid, double seconds) {
  int status = 0;
  if (!waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) return std::nullopt;
  return status;
}

std::string textOf(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Closing {
  const char* name;
  int signal;     // 0: the close button
  bool launched;  // false: as soon as the window shows, while the launch still runs
};

// For each way of closing: the program shows its home screen, is closed,
// and the test watches the window and the process every few milliseconds.
TEST(WindowClose, TheWindowGoesAtOnceAndTheProgramEndsWithItsDataWhole) {
  vxtest::Xvfb x("1280x1024x24");
  if (!x.running()) GTEST_SKIP() << "Xvfb is not installed";
  Display* display = XOpenDisplay(x.display().c_str());
  ASSERT_NE(display, nullptr);
  XSetErrorHandler(&ignoreXErrors);
  for (const Closing& c : {Closing{"the close button", 0, true}, Closing{"SIGTERM", SIGTERM, true},
                          Closing{"SIGTERM during the launch", SIGTERM, false}, Closing{"SIGHUP", SIGHUP, true}}) {
    vxtest::TempDir home;
    e2e::StartedProgram started(home.path(), {VX_VEXLO_PATH}, windowEnvironment(x, home));
    ASSERT_TRUE(started.started());
    const Window window = shownWindowOf(display, started.pid());
    ASSERT_NE(window, 0u) << c.name << ": the window opened";
    // The home screen's first frames and the launch's own work.
    if (c.launched) std::this_thread::sleep_for(std::chrono::seconds(3));

    const auto closed = Clock::now();
    if (c.signal)
      kill(started.pid(), c.signal);
    else
      pressCloseButton(display, window);
    std::optional<Clock::time_point> hidden, ended;
    int status = 0;
    while (!ended && Clock::now() < closed + std::chrono::duration<double>(kHangGuardSeconds)) {
      if (!hidden && !isShown(display, window)) hidden = Clock::now();
      if (waitpid(started.pid(), &status, WNOHANG) == started.pid()) ended = Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!ended) {
      kill(started.pid(), SIGKILL);
      waitpid(started.pid(), &status, 0);
    }
    ASSERT_TRUE(ended) << c.name << ": the program ended";
    ASSERT_TRUE(hidden) << c.name << ": the window went";
    EXPECT_LT(*hidden, *ended) << c.name << ": the window went before the program's shutdown work was done";
    auto ms = [&](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - closed).count(); };
    std::printf("%s: window hidden after %.0f ms, program ended after %.0f ms\n", c.name, ms(*hidden), ms(*ended));
    std::ifstream errFile(home.file(".run-stderr"));
    const std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.name << ": status " << status << ", its standard error:\n" << err;
    EXPECT_FALSE(e2e::hasSanitizerReport(err)) << c.name << ":\n" << err;
    e2e::expectDataRootWhole(home.file("data"));
  }
  XCloseDisplay(display);
}

// A signal while the launch still runs takes the window off the screen then,
// not once the launch is done: the launch is held here at the camera
// picture it reads (a pipe the test writes only once it has seen the window
// go), then finishes unseen, and the program ends its usual way.
TEST(WindowClose, ASignalDuringTheLaunchTakesTheWindowOffBeforeTheLaunchEnds) {
  vxtest::Xvfb x("1280x1024x24");
  if (!x.running()) GTEST_SKIP() << "Xvfb is not installed";
  Display* display = XOpenDisplay(x.display().c_str());
  ASSERT_NE(display, nullptr);
  XSetErrorHandler(&ignoreXErrors);
  vxtest::TempDir home;
  const std::string picture = home.file("camera.png");
  ASSERT_EQ(mkfifo(picture.c_str(), 0600), 0);
  auto environment = windowEnvironment(x, home);
  environment.push_back("VEXLO_SETTING_CameraImage=" + picture);
  e2e::StartedProgram started(home.path(), {VX_VEXLO_PATH}, environment);
  ASSERT_TRUE(started.started());
  const Window window = shownWindowOf(display, started.pid());
  ASSERT_NE(window, 0u) << "the window opened";
  // The launch is reading the picture once the pipe has a reader.
  int writer = -1;
  ASSERT_TRUE(waitFor([&] { return (writer = open(picture.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 120))
      << "the launch reads the camera picture";
  ASSERT_TRUE(isShown(display, window));

  std::vector<std::string> events;
  kill(started.pid(), SIGTERM);
  if (waitFor([&] { return !isShown(display, window); }, 20)) events.push_back("window hidden");
  events.push_back("launch let go");
  fcntl(writer, F_SETFL, 0);
  const std::string bytes = textOf(vxtest::testDataPath("astronaut.png"));
  EXPECT_EQ(write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(writer);
  if (events.size() == 1 && waitFor([&] { return !isShown(display, window); }, kHangGuardSeconds))
    events.push_back("window hidden");
  EXPECT_EQ(events, (std::vector<std::string>{"window hidden", "launch let go"}));

  const auto status = endOf(started.pid(), kHangGuardSeconds);
  ASSERT_TRUE(status) << "the program ended";
  const std::string err = textOf(home.file(".run-stderr"));
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << ":\n" << err;
  EXPECT_FALSE(e2e::hasSanitizerReport(err)) << err;
  e2e::expectDataRootWhole(home.file("data"));
  XCloseDisplay(display);
}

// An exit that hangs can be cut short: a second SIGTERM while the exit is
// under way ends the program at once, in a window as headless. The exit is
// held here where it closes the sound: SDL's file sound driver writes into
// a pipe the test has stopped reading, and closing waits for it.
TEST(WindowClose, ASecondSignalDuringASlowExitEndsTheProgram) {
  vxtest::Xvfb x("1280x1024x24");
  if (!x.running()) GTEST_SKIP() << "Xvfb is not installed";
  Display* display = XOpenDisplay(x.display().c_str());
  ASSERT_NE(display, nullptr);
  XSetErrorHandler(&ignoreXErrors);
  vxtest::TempDir home;
  const std::string sound = home.file("sound");
  ASSERT_EQ(mkfifo(sound.c_str(), 0600), 0);
  const int reader = open(sound.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::atomic<bool> draining{true};
  std::atomic<size_t> drained{0};
  auto drain = [&] {
    char buffer[65536];
    while (draining) {
      const ssize_t n = read(reader, buffer, sizeof buffer);
      if (n > 0) drained += size_t(n);
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  std::thread drainer(drain);
  auto environment = windowEnvironment(x, home);
  environment.erase(std::find(environment.begin(), environment.end(), "VEXLO_AUDIO=off"));
  for (const std::string& e : std::vector<std::string>{"VEXLO_AUDIO", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound})
    environment.push_back(e);
  e2e::StartedProgram started(home.path(), {VX_VEXLO_PATH}, environment);
  ASSERT_TRUE(started.started());
  const Window window = shownWindowOf(display, started.pid());
  ASSERT_NE(window, 0u) << "the window opened";
  ASSERT_TRUE(waitFor([&] { return drained > 0; }, 120)) << "the sound plays";
  // The pipe fills; the sound's thread then waits in its write.
  draining = false;
  drainer.join();
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  int queued = 0;
  ASSERT_TRUE(waitFor([&] { return ioctl(reader, FIONREAD, &queued) == 0 && queued >= capacity; }, 60));

  kill(started.pid(), SIGTERM);
  ASSERT_TRUE(waitFor([&] { return !isShown(display, window); }, kHangGuardSeconds)) << "the exit began";
  // Past the signal watcher's end: the signal meets the program's own
  // threads alone.
  const std::string log = home.file("data/vexlo.log");
  ASSERT_TRUE(waitFor([&] { return textOf(log).find("signal watcher ended took") != std::string::npos; }, 60))
      << textOf(log);
  kill(started.pid(), SIGTERM);
  auto status = endOf(started.pid(), 20);
  if (!status) {
    // Not ended by the signal: the exit is let go, and the test fails.
    draining = true;
    std::thread letGo(drain);
    status = endOf(started.pid(), kHangGuardSeconds);
    draining = false;
    letGo.join();
  }
  close(reader);
  ASSERT_TRUE(status) << "the program ended";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM)
      << "the second SIGTERM ended it (status " << *status << ")";
  XCloseDisplay(display);
}

}  // namespace window_close_test
