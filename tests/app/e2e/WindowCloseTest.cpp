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

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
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

// The program's wait status once it ended, or nothing after `seconds`.
std::optional<int> endOf(pid_t pid, double seconds) {
  int status = 0;
  if (!e2e::waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds, 2)) return std::nullopt;
  return status;
}

// An X server and a connection to it for each test, and the program
// started on it on a fresh data root.
class WindowClose : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_.running()) GTEST_SKIP() << "Xvfb is not installed";
    display_ = XOpenDisplay(x_.display().c_str());
    ASSERT_NE(display_, nullptr);
    XSetErrorHandler(&ignoreXErrors);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  // Starts the program with the window test's environment changed as
  // given ("NAME=value" sets, "NAME" alone removes) and returns its window
  // once on the screen (0 when it never showed).
  Window start(const vxtest::TempDir& home, const std::vector<std::string>& changes = {}) {
    std::vector<std::string> environment{"DISPLAY=" + x_.display(), "WAYLAND_DISPLAY", "VEXLO_HOME=" + home.file("data"),
                                         "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources", "VEXLO_AUDIO=off",
                                         "VEXLO_SETTING_StoreContentServer=http://127.0.0.1:9",
                                         "LSAN_OPTIONS=print_suppressions=0"};
    auto name = [](const std::string& e) { return e.substr(0, e.find('=')); };
    for (const auto& change : changes) {
      std::erase_if(environment, [&](const std::string& e) { return name(e) == name(change); });
      environment.push_back(change);
    }
    started_ = std::make_unique<e2e::StartedProgram>(home.path(), std::vector<std::string>{VX_VEXLO_PATH}, environment);
    return started_->started() ? shownWindowOf(display_, started_->pid()) : 0;
  }
  pid_t pid() const { return started_->pid(); }

  // A clean end: status 0, no sanitizer report, the data root whole.
  void expectCleanEnd(int status, const vxtest::TempDir& home, const std::string& name) {
    const std::string err = e2e::fileText(home.file(".run-stderr"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << name << ": status " << status << ", its standard error:\n" << err;
    EXPECT_FALSE(e2e::hasSanitizerReport(err)) << name << ":\n" << err;
    e2e::expectDataRootWhole(home.file("data"));
    e2e::expectNothingLeftRunning(home.file("data"));
  }

  vxtest::Xvfb x_{"1280x1024x24"};
  Display* display_ = nullptr;
  std::unique_ptr<e2e::StartedProgram> started_;
};

struct Closing {
  const char* name;
  int signal;     // 0: the close button
  bool launched;  // false: as soon as the window shows, while the launch still runs
};

// For each way of closing: the program shows its home screen, is closed,
// and the test watches the window and the process every few milliseconds.
TEST_F(WindowClose, TheWindowGoesAtOnceAndTheProgramEndsWithItsDataWhole) {
  for (const Closing& c : {Closing{"the close button", 0, true}, Closing{"SIGTERM", SIGTERM, true},
                          Closing{"SIGTERM during the launch", SIGTERM, false}, Closing{"SIGHUP", SIGHUP, true}}) {
    vxtest::TempDir home;
    const Window window = start(home);
    ASSERT_NE(window, 0u) << c.name << ": the window opened";
    // The home screen's first frames and the launch's own work.
    if (c.launched) std::this_thread::sleep_for(std::chrono::seconds(3));

    const auto closed = Clock::now();
    if (c.signal)
      kill(pid(), c.signal);
    else
      pressCloseButton(display_, window);
    std::optional<Clock::time_point> hidden, ended;
    int status = 0;
    while (!ended && Clock::now() < closed + std::chrono::duration<double>(kHangGuardSeconds)) {
      if (!hidden && !isShown(display_, window)) hidden = Clock::now();
      if (waitpid(pid(), &status, WNOHANG) == pid()) ended = Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!ended) {
      kill(pid(), SIGKILL);
      waitpid(pid(), &status, 0);
    }
    ASSERT_TRUE(ended) << c.name << ": the program ended; its standard error:\n"
                       << e2e::fileText(home.file(".run-stderr"));
    ASSERT_TRUE(hidden) << c.name << ": the window went";
    EXPECT_LT(*hidden, *ended) << c.name << ": the window went before the program's shutdown work was done";
    auto ms = [&](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - closed).count(); };
    std::printf("%s: window hidden after %.0f ms, program ended after %.0f ms\n", c.name, ms(*hidden), ms(*ended));
    expectCleanEnd(status, home, c.name);
  }
}

// A signal while the launch still runs takes the window off the screen then,
// not once the launch is done: the launch is held here where the home
// screen first appears and opens the bundle's music (a pipe the test
// writes only once it has seen the window go), then finishes unseen, and
// the program ends its usual way.
TEST_F(WindowClose, ASignalDuringTheLaunchTakesTheWindowOffBeforeTheLaunchEnds) {
  vxtest::TempDir home;
  // The bundle as links to the built one, its music a pipe.
  const std::string bundle = std::string(VX_BINARY_DIR) + "/resources";
  const std::string resources = home.file("resources");
  ASSERT_EQ(mkdir(resources.c_str(), 0700), 0);
  for (const auto& entry : std::filesystem::directory_iterator(bundle))
    if (entry.path().filename() != "music.mp3")
      std::filesystem::create_symlink(entry.path(), resources + "/" + entry.path().filename().string());
  const std::string music = resources + "/music.mp3";
  ASSERT_EQ(mkfifo(music.c_str(), 0600), 0);
  const Window window = start(home, {"VEXLO_RESOURCES=" + resources});
  ASSERT_NE(window, 0u) << "the window opened";
  // The launch is opening the music once the pipe has a reader.
  int writer = -1;
  ASSERT_TRUE(e2e::waitFor([&] { return (writer = open(music.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
                           kHangGuardSeconds))
      << "the launch opens the music";
  ASSERT_TRUE(isShown(display_, window));

  std::vector<std::string> events;
  kill(pid(), SIGTERM);
  if (e2e::waitFor([&] { return !isShown(display_, window); }, 20, 2)) events.push_back("window hidden");
  events.push_back("launch let go");
  // Any later opening finds the real music; the reader may stop before
  // the end of what is written (a closed pipe is no failure here).
  std::filesystem::create_symlink(bundle + "/music.mp3", music + ".link");
  std::filesystem::rename(music + ".link", music);
  fcntl(writer, F_SETFL, 0);
  const std::string bytes = e2e::fileText(bundle + "/music.mp3");
  signal(SIGPIPE, SIG_IGN);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(writer, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(writer);
  if (events.size() == 1 && e2e::waitFor([&] { return !isShown(display_, window); }, kHangGuardSeconds, 2))
    events.push_back("window hidden");
  EXPECT_EQ(events, (std::vector<std::string>{"window hidden", "launch let go"}));

  const auto status = endOf(pid(), kHangGuardSeconds);
  ASSERT_TRUE(status) << "the program ended";
  expectCleanEnd(*status, home, "SIGTERM while the launch is held");
}

// An exit that hangs can be cut short: a second SIGTERM while the exit is
// under way ends the program at once, in a window as headless. The exit is
// held here where it closes the sound: SDL's file sound driver writes into
// a pipe the test has stopped reading, and closing waits for it.
TEST_F(WindowClose, ASecondSignalDuringASlowExitEndsTheProgram) {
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
  const Window window = start(home, {"VEXLO_AUDIO", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound});
  ASSERT_NE(window, 0u) << "the window opened";
  ASSERT_TRUE(e2e::waitFor([&] { return drained > 0; }, kHangGuardSeconds)) << "the sound plays";
  // The pipe fills; the sound's thread then waits in its write.
  draining = false;
  drainer.join();
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  int queued = 0;
  ASSERT_TRUE(e2e::waitFor([&] { return ioctl(reader, FIONREAD, &queued) == 0 && queued >= capacity; }, 60));

  kill(pid(), SIGTERM);
  ASSERT_TRUE(e2e::waitFor([&] { return !isShown(display_, window); }, kHangGuardSeconds, 2)) << "the exit began";
  // Past the signal watcher's end: the signal meets the program's own
  // threads alone.
  const std::string log = home.file("data/vexlo.log");
  ASSERT_TRUE(e2e::waitFor([&] { return e2e::fileText(log).find("signal watcher ended took") != std::string::npos; }, 60))
      << e2e::fileText(log);
  kill(pid(), SIGTERM);
  auto status = endOf(pid(), 20);
  if (!status) {
    // Not ended by the signal: the exit is let go, and the test fails.
    draining = true;
    std::thread letGo(drain);
    status = endOf(pid(), kHangGuardSeconds);
    draining = false;
    letGo.join();
  }
  close(reader);
  ASSERT_TRUE(status) << "the program ended";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM)
      << "the second SIGTERM ended it (status " << *status << ")";
}

}  // namespace window_close_test
