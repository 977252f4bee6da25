#pragma once
// Recording stand-ins for the desktop's programs (xdg-open, xdg-email,
// xdg-mime) in a folder of their own, to be put first on PATH. Each call
// appends its arguments to "<name>.log" in that folder, one "arg: " line
// each and a closing "--end--" line; xdg-open and xdg-email then exit with
// the status they were given. xdg-mime answers "query default x-scheme-handler/<scheme>"
// with "<scheme>.desktop" (or the entry it was given) for the schemes it was
// told of.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TestEnvironment.h"

namespace vxtest {

class DesktopStandIns {
 public:
  DesktopStandIns() {
    for (const char* name : {"xdg-open", "xdg-email"}) setStatus(name, 0);
    setHandledSchemes({});
  }
  const std::string& folder() const { return dir_.path(); }

  // The exit status of the stand-in `name` from now on.
  void setStatus(const std::string& name, int status) { write(name, record(name) + "exit " + std::to_string(status) + "\n"); }
  void setHandledSchemes(const std::vector<std::string>& schemes) {
    std::vector<std::pair<std::string, std::string>> handlers;
    for (const auto& s : schemes) handlers.emplace_back(s, s + ".desktop");
    setSchemeHandlers(handlers);
  }
  // The desktop entry xdg-mime names for each scheme ("vexlo.desktop" when
  // this program is the only one).
  void setSchemeHandlers(const std::vector<std::pair<std::string, std::string>>& handlers) {
    std::string cases;
    for (const auto& [scheme, entry] : handlers) cases += "  x-scheme-handler/" + scheme + ") echo " + entry + " ;;\n";
    write("xdg-mime", record("xdg-mime") + "case \"$3\" in\n" + cases + "  *) ;;\nesac\n");
  }
  // Removes the stand-in, so starting it fails (when PATH has no other).
  void remove(const std::string& name) { ::unlink(dir_.file(name).c_str()); }

  // The calls of `name` so far, each its list of arguments.
  std::vector<std::vector<std::string>> calls(const std::string& name) const {
    std::ifstream in(log(name));
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> current;
    for (std::string line; std::getline(in, line);) {
      if (line == "--end--") {
        out.push_back(current);
        current.clear();
      } else if (line.rfind("arg: ", 0) == 0) {
        current.push_back(line.substr(5));
      } else if (!current.empty()) {
        current.back() += "\n" + line;
      }
    }
    return out;
  }
  // Waits (real time) until `name` has been called `count` times.
  bool waitForCalls(const std::string& name, size_t count, double seconds = 20) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (calls(name).size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  std::string log(const std::string& name) const { return dir_.file(name + ".log"); }
  // The lines that append a call's arguments to its log.
  std::string record(const std::string& name) const {
    return "{ for a in \"$@\"; do printf 'arg: %s\\n' \"$a\"; done; printf -- '--end--\\n'; } >> '" + log(name) + "'\n";
  }
  void write(const std::string& name, const std::string& body) {
    const std::string path = dir_.file(name);
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
  }
  TempDir dir_;
};

// Puts the stand-ins first on PATH (alone, with `only`) for the scope.
class PathWith {
 public:
  enum class Rest : int { Kept = 0, Dropped = 1 };
  PathWith(const std::string& folder, Rest rest = Rest::Kept) {
    const char* old = std::getenv("PATH");
    hadPath_ = old != nullptr;
    if (old) old_ = old;
    const std::string path = rest == Rest::Kept && hadPath_ ? folder + ":" + old_ : folder;
    setenv("PATH", path.c_str(), 1);
  }
  ~PathWith() {
    if (hadPath_) setenv("PATH", old_.c_str(), 1);
    else unsetenv("PATH");
  }

 private:
  std::string old_;
  bool hadPath_ = false;
};

}  // namespace vxtest
