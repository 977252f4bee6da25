#pragma once
// An X server of its own for a window test: Xvfb started on a free display
// at construction and stopped at destruction. `running()` is false where
// Xvfb is not installed; such a test skips.

#include <sys/types.h>

#include <string>

namespace vxtest {

class Xvfb {
 public:
  // `screen` is Xvfb's "WIDTHxHEIGHTxDEPTH".
  explicit Xvfb(const std::string& screen = "640x1200x24");
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool running() const { return pid_ != 0; }
  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

 private:
  std::string program_, display_;
  pid_t pid_ = 0;
};

}  // namespace vxtest
