#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/WindowHost.h"

extern char** environ;

using namespace plat;

namespace {

// Starts Xvfb on a free display for the test and stops it afterwards.
class Xvfb {
 public:
  Xvfb() {
    const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    for (const char* c : candidates)
      if (access(c, X_OK) == 0) program_ = c;
    if (program_.empty()) return;
    for (int n = 90 + getpid() % 100; n < 400 && !pid_; ++n) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      if (access(lock.c_str(), F_OK) == 0) continue;
      display_ = ":" + std::to_string(n);
      std::string screen = "640x1200x24";
      char* argv[] = {program_.data(), display_.data(), const_cast<char*>("-screen"), const_cast<char*>("0"),
                      screen.data(), const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
      if (posix_spawn(&pid_, program_.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    }
    // Wait for its socket.
    std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
    for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i) usleep(50000);
  }
  ~Xvfb() {
    if (pid_) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  bool running() const { return pid_ != 0; }
  const std::string& display() const { return display_; }

 private:
  std::string program_, display_;
  pid_t pid_ = 0;
};

using WindowHostTest = vxtest::UiTest;

TEST_F(WindowHostTest, OpensUnderXvfbAndTheMouseIsTheFinger) {
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "Xvfb is not installed";
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto button = std::make_shared<Button>(Rect(0, 0, 320, 568));
  int taps = 0;
  button->addTarget(this, [&](Control&) { ++taps; }, kControlEventTouchUpInside);
  window->addSubview(button);
  WindowHost host(0.5);
  auto err = host.open("Vexlo test");
  ASSERT_FALSE(err) << err->localizedDescription();
  EXPECT_TRUE(host.pump());
  EXPECT_EQ(host.framesShown(), 1);
  // A click in the middle of the 320 x 568 window.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 160;
  e.button.y = 284;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  EXPECT_TRUE(host.pump());
  EXPECT_EQ(taps, 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(host.pump());
  EXPECT_FALSE(host.isOpen());
  unsetenv("DISPLAY");
}

}  // namespace
