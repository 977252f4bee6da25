#pragma once
// Starts Xvfb on a free display for a test and stops it afterwards.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace vxtest {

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
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool running() const { return pid_ != 0; }
  const std::string& display() const { return display_; }

 private:
  std::string program_, display_;
  pid_t pid_ = 0;
};

}  // namespace vxtest
