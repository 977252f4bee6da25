#include "platform/ui/ScriptRunner.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/core/NetworkActivity.h"
#include "platform/core/PendingWork.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ShutdownOrder.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Accelerometer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

constexpr double kFrame = 1.0 / 60.0;

Error scriptError(int line, const std::string& what) {
  return Error(kScriptErrorDomain, line, {{kLocalizedDescriptionKey, "line " + std::to_string(line) + ": " + what}});
}

// Bounds of a sane script: longer than a day, or farther than a few screens
// off, is a mistake or an attack, and would run for ever or overflow a step
// count (a second less than 1e20 seconds is still 1e20 seconds).
constexpr double kMaxSeconds = 86400;
constexpr double kMaxPoints = 4 * 568;

// A word of the script as an error message shows it: at most 40 characters.
std::string shown(const std::string& word) {
  constexpr size_t kShown = 40;
  return word.size() <= kShown ? word : word.substr(0, kShown) + "... (" + std::to_string(word.size()) + " characters)";
}

// Screenshot names become file names: plain characters only.
bool safeName(const std::string& n) {
  if (n.empty() || n.size() > 100 || n[0] == '.') return false;
  for (unsigned char c : n)
    if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

struct Shape {
  const char* name;
  size_t minNumbers, maxNumbers;
  bool text;
};

const Shape kShapes[] = {
    {"tap", 2, 2, false},  {"hold", 3, 3, false},  {"drag", 4, 5, false},      {"pinch", 4, 5, false},
    {"wait", 1, 1, false}, {"tilt", 3, 3, false},  {"open-url", 0, 0, true},  {"screenshot", 0, 0, true},
    {"settle", 1, 1, false}, {"idle", 1, 1, false},
};

}  // namespace

ScriptRunner::ScriptRunner(std::string outputFolder)
    : folder_(std::move(outputFolder)),
      compositor_(std::make_unique<Compositor>(Screen::main().bounds().size, Screen::main().scale())) {}

ScriptRunner::~ScriptRunner() = default;

Result<std::vector<ScriptCommand>> ScriptRunner::parse(const std::string& text) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  std::string lineText;
  int line = 0;
  while (std::getline(in, lineText)) {
    ++line;
    auto hash = lineText.find('#');
    if (hash != std::string::npos) lineText.erase(hash);
    std::istringstream words(lineText);
    ScriptCommand c;
    c.line = line;
    if (!(words >> c.name)) continue;
    const Shape* shape = nullptr;
    for (const auto& s : kShapes)
      if (c.name == s.name) shape = &s;
    if (!shape) return scriptError(line, "unknown command \"" + shown(c.name) + "\"");
    if (shape->text) {
      if (!(words >> c.text)) return scriptError(line, c.name + " needs an argument");
      std::string extra;
      if (words >> extra) return scriptError(line, "too many arguments");
      if (c.name == "screenshot" && !safeName(c.text)) return scriptError(line, "bad screenshot name");
    } else {
      std::string w;
      while (words >> w) {
        char* end = nullptr;
        double v = std::strtod(w.c_str(), &end);
        if (!end || *end || !std::isfinite(v)) return scriptError(line, "not a number: " + shown(w));
        c.numbers.push_back(v);
      }
      if (c.numbers.size() < shape->minNumbers || c.numbers.size() > shape->maxNumbers)
        return scriptError(line, "wrong number of arguments for " + c.name);
      // Which numbers are times: the last of these commands, and the optional
      // fifth of drag and pinch. The others are points or distances in points.
      const bool timed = c.name == "wait" || c.name == "hold" || c.name == "settle" || c.name == "idle";
      const bool tailTime = (c.name == "drag" || c.name == "pinch") && c.numbers.size() == 5;
      for (size_t i = 0; i < c.numbers.size(); ++i) {
        const double v = c.numbers[i];
        const bool time = (timed || tailTime) && i + 1 == c.numbers.size();
        if (time && v < 0) return scriptError(line, "negative time");
        if (time && v > kMaxSeconds) return scriptError(line, "time longer than a day");
        if (!time && c.name != "tilt" && std::fabs(v) > kMaxPoints) return scriptError(line, "point too far off the screen");
      }
    }
    out.push_back(std::move(c));
  }
  return out;
}

void ScriptRunner::idle(double seconds) {
  using std::chrono::steady_clock;
  RunLoop& loop = RunLoop::main();
  auto deadline = steady_clock::now() + std::chrono::duration<double>(seconds);
  while (steady_clock::now() < deadline && !ShutdownOrder::shared().isRequested())
    if (!loop.runOnce()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void ScriptRunner::runFor(double seconds) {
  RunLoop& loop = RunLoop::main();
  if (loop.clock().isVirtual()) {
    // Whole frames, so display links and animations step as on a screen.
    double left = seconds;
    while (left > 1e-9) {
      double s = std::min(kFrame, left);
      loop.advance(s);
      left -= s;
    }
    loop.advance(0);
  } else {
    loop.runUntil([] { return false; }, seconds);
  }
}

// The loop is run without moving its clock, so what the settled work shows
// does not depend on how long the network took. Quiet must be seen twice in
// a row: work may post its last event just before its count falls.
bool ScriptRunner::settle(double limitSeconds) {
  using std::chrono::steady_clock;
  RunLoop& loop = RunLoop::main();
  auto deadline = steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  int quiet = 0;
  for (;;) {
    bool ran = loop.runOnce();
    bool busy = NetworkActivity::shared().count() > 0 || PendingWork::shared().count() > 0;
    quiet = ran || busy ? 0 : quiet + 1;
    if (quiet >= 2 || ShutdownOrder::shared().isRequested()) return true;
    if (steady_clock::now() >= deadline) return false;
    if (!ran) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void ScriptRunner::moveFingers(Window& w, const std::vector<std::pair<Point, Point>>& paths, double seconds) {
  auto frameAt = [&](double f, TouchPhase phase) {
    std::vector<TouchInput> in;
    for (size_t i = 0; i < paths.size(); ++i) {
      const auto& [a, b] = paths[i];
      in.push_back({int(i), {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}, phase});
    }
    w.sendTouches(in);
  };
  frameAt(0, TouchPhase::Began);
  int steps = std::max(1, int(std::lround(seconds / kFrame)));
  for (int i = 1; i <= steps; ++i) {
    runFor(seconds / steps);
    frameAt(double(i) / steps, TouchPhase::Moved);
  }
  frameAt(1, TouchPhase::Ended);
  runFor(0);
}

Result<void> ScriptRunner::execute(const ScriptCommand& c) {
  const auto& n = c.numbers;
  if (c.name == "wait") {
    runFor(n[0]);
    return {};
  }
  if (c.name == "settle") {
    if (!settle(n[0])) return scriptError(c.line, "network or background work still running after the time limit");
    return {};
  }
  if (c.name == "idle") {
    idle(n[0]);
    return {};
  }
  if (c.name == "tilt") {
    AccelerometerSource::shared().setAcceleration({n[0], n[1], n[2]});
    return {};
  }
  if (c.name == "open-url") {
    Application::shared().handleOpenURL(c.text, "");
    runFor(0);
    return {};
  }
  Window* w = Application::shared().keyWindow();
  if (!w) return scriptError(c.line, "no window on screen");
  if (c.name == "screenshot") {
    const auto& frame = compositor_->renderView(*w);
    if (!makeDirectories(folder_, 0755)) return scriptError(c.line, "output folder could not be made");
    std::string path = folder_ + "/" + c.text + ".png";
    VX_TRY(frame->savePNG(path));
    written_.push_back(path);
    return {};
  }
  if (c.name == "tap") {
    Point p{n[0], n[1]};
    w->sendTouches({{0, p, TouchPhase::Began}});
    runFor(0.05);
    w->sendTouches({{0, p, TouchPhase::Ended}});
    runFor(0);
  } else if (c.name == "hold") {
    Point p{n[0], n[1]};
    w->sendTouches({{0, p, TouchPhase::Began}});
    runFor(n[2]);
    w->sendTouches({{0, p, TouchPhase::Ended}});
    runFor(0);
  } else if (c.name == "drag") {
    moveFingers(*w, {{{n[0], n[1]}, {n[2], n[3]}}}, n.size() > 4 ? n[4] : 0.3);
  } else if (c.name == "pinch") {
    double cx = n[0], cy = n[1], from = n[2] / 2, to = n[3] / 2;
    moveFingers(*w, {{{cx - from, cy}, {cx - to, cy}}, {{cx + from, cy}, {cx + to, cy}}}, n.size() > 4 ? n[4] : 0.5);
  }
  return {};
}

Result<void> ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
  // The program asked to end (a signal) stops the script between commands
  // and in its real-time waits; what ran so far stays done.
  for (const auto& c : commands) {
    if (ShutdownOrder::shared().isRequested()) return scriptError(c.line, "the program was asked to end");
    VX_TRY(execute(c));
  }
  return {};
}

Result<void> ScriptRunner::runText(const std::string& text) {
  auto commands = VX_TRY(parse(text));
  return run(commands);
}

Result<void> ScriptRunner::runFile(const std::string& path) {
  auto text = VX_TRY(readFile(path));
  return runText(text);
}

}  // namespace plat
