// Closing the program's window, in a window under Xvfb: the close button
// (the window manager's WM_DELETE_WINDOW, which an X client sends here as a
// window manager would) and SIGTERM both take the window off the screen at
// once, before the program's shutdown work is done, and the program then
// ends by itself, its data root whole. The times are printed, not asserted.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) must not reach its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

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
                          Closing{"SIGTERM during the launch", SIGTERM, false}}) {
    vxtest::TempDir home;
    e2e::StartedProgram started(
        home.path(), {VX_VEXLO_PATH},
        {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY", "VEXLO_HOME=" + home.file("data"),
         "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources", "VEXLO_AUDIO=off",
         "VEXLO_SETTING_StoreContentServer=http://127.0.0.1:9", "LSAN_OPTIONS=print_suppressions=0"});
    ASSERT_TRUE(started.started());
    Window window = 0;
    const auto guard = Clock::now() + std::chrono::duration<double>(kHangGuardSeconds);
    while (Clock::now() < guard && !(window && isShown(display, window))) {
      window = windowOf(display, started.pid());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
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
    e2e::expectNothingLeftRunning(home.file("data"));
  }
  XCloseDisplay(display);
}

}  // namespace window_close_test
