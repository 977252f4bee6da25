#pragma once
// Drives the key window from a text script, one command per line ('#'
// starts a comment; coordinates in points of the 320 x 568 screen):
//   tap X Y                      a finger down and up
//   hold X Y SECONDS             a finger held, then lifted
//   drag X1 Y1 X2 Y2 [SECONDS]   a finger moved at 60 moves a second (default 0.3 s)
//   pinch X Y FROM TO [SECONDS]  two fingers about (X, Y), FROM apart, to TO apart (default 0.5 s)
//   wait SECONDS                 lets the app run
//   tilt X Y Z                   sets the accelerometer (in g)
//   open-url URL                 the app is asked to open URL
//   screenshot NAME              writes NAME.png of the screen to the output folder
//   settle SECONDS               runs the loop until no network or other
//                                background work is counted (NetworkActivity,
//                                PendingWork) and no posted task waits, at
//                                most SECONDS of real time (past that: an error)
//   idle SECONDS                 runs the loop for SECONDS of real time without
//                                moving its clock (live camera frames arrive)
// Times above a day and points or distances more than 2272 points (four
// screen heights) off are refused with their line, like any bad line.
// On a virtual clock time is advanced; on the system clock the loop runs in
// real time. Network time-outs count real time, so a long `wait` never times
// a download out. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/gfx/Geometry.h"

namespace plat {

class Compositor;
class Window;

inline constexpr const char* kScriptErrorDomain = "VXScriptErrorDomain";

struct ScriptCommand {
  std::string name;
  std::vector<double> numbers;
  std::string text;  // URL or screenshot name
  int line = 0;
};

class ScriptRunner {
 public:
  // Screenshots go to `outputFolder` (made when needed).
  explicit ScriptRunner(std::string outputFolder);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  static Result<std::vector<ScriptCommand>> parse(const std::string& text);
  // Runs every command against the application's key window.
  Result<void> run(const std::vector<ScriptCommand>& commands);
  Result<void> runText(const std::string& text);
  Result<void> runFile(const std::string& path);

  // Lets the app run for `seconds` (frames of 1/60 s on a virtual clock).
  static void runFor(double seconds);
  // See "settle"; false when the limit passed first.
  static bool settle(double limitSeconds);
  // See "idle".
  static void idle(double seconds);
  const std::vector<std::string>& screenshots() const { return written_; }

 private:
  Result<void> execute(const ScriptCommand& c);
  void moveFingers(Window& w, const std::vector<std::pair<Point, Point>>& paths, double seconds);
  std::string folder_;
  std::unique_ptr<Compositor> compositor_;  // renders the screenshots; ours alone
  std::vector<std::string> written_;
};

}  // namespace plat
