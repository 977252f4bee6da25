#pragma once
// The console log. Lines go to stderr with a timestamp, or to a sink that a
// test installs to capture them. Thread-safe.

#include <functional>
#include <string>
#include <vector>

namespace plat {

class Log {
 public:
  using Sink = std::function<void(const std::string& line)>;

  // Writes one line (no trailing newline needed).
  static void write(const std::string& line);
  // Installs a sink; returns the previous one. An empty sink means stderr.
  static Sink setSink(Sink sink);
  // From now on a path in a line that begins with `through` (a folder
  // reached through a descriptor, "/proc/self/fd/N") is written with
  // `known` in its place, the folder's path as a person knows it.
  static void setShownPath(const std::string& through, const std::string& known);
  // The line as stderr shows it: local time to the millisecond, then
  // "vexlo: " and the text.
  static std::string stamped(const std::string& line);
};

// printf-style logging with the house formatter ("%@" takes a string).
template <typename... Args>
void logf(const char* fmt, const Args&... args);

// Captures every line written while it lives; restores the previous sink.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> lines() const;
  bool contains(const std::string& fragment) const;
  void clear();

 private:
  struct State;
  State* state_;
  Log::Sink previous_;
};

}  // namespace plat

#include "platform/core/Format.h"

template <typename... Args>
void plat::logf(const char* fmt, const Args&... args) {
  Log::write(plat::format(fmt, args...));
}
