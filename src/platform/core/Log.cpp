/*
 * Routes every log line through one process-wide mutex. `write` rewrites descriptor paths into
 * their shown form, then hands the line to the installed sink, or prints it stamped to stderr when
 * there is none. `setSink` and `setShownPath` replace that shared state under the same mutex.
 * `LogCapture` installs a sink that appends to its own locked list and puts the previous sink back
 * when destroyed. Because `write` calls the sink while holding the non-recursive log mutex, a sink
 * must not write to the log itself.
 */
#include "platform/core/Log.h"

#include <sys/time.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>

namespace plat {

namespace {
// Never destroyed: threads the exit does not wait for (a library's, say)
// may still log while the exit handlers run.
std::mutex& logMutex() {
  static auto* m = new std::mutex;
  return *m;
}
Log::Sink& currentSink() {
  // Left undestroyed for the same reason as the mutex: a late line must still find a sink object.
  static auto* sink = new Log::Sink;
  return *sink;
}
// Under the log's mutex.
std::pair<std::string, std::string>& shownPath() {
  static auto* shown = new std::pair<std::string, std::string>;
  return *shown;
}

// `line` with each path that begins with `through` (and goes on with "/"
// or ends there) written from `known`.
std::string withShownPaths(const std::string& line, const std::string& through, const std::string& known) {
  // A match is replaced only when the next character is not a digit. With `through`
  // "/proc/self/fd/5", "/proc/self/fd/5/a.log" becomes `known` + "/a.log", while
  // "/proc/self/fd/57" is kept as it is. Each search resumes after the match, whether it was
  // replaced or not.
  if (through.empty() || line.find(through) == std::string::npos) return line;
  std::string out;
  size_t at = 0;
  for (size_t found; (found = line.find(through, at)) != std::string::npos; at = found + through.size()) {
    const size_t after = found + through.size();
    const bool whole = after == line.size() || !std::isdigit(static_cast<unsigned char>(line[after]));
    out.append(line, at, found - at).append(whole ? known : through);
  }
  return out.append(line, at, std::string::npos);
}
}  // namespace

void Log::write(const std::string& rawLine) {
  std::lock_guard<std::mutex> lock(logMutex());
  // The rewrite happens before the sink sees the line, so captured lines and file lines carry the
  // shown path too.
  const std::string line = withShownPaths(rawLine, shownPath().first, shownPath().second);
  if (currentSink()) {
    currentSink()(line);
    return;
  }
  // Only this stderr path stamps the line; a sink receives it bare.
  std::fprintf(stderr, "%s\n", stamped(line).c_str());
}

void Log::setShownPath(const std::string& through, const std::string& known) {
  std::lock_guard<std::mutex> lock(logMutex());
  shownPath() = {through, known};
}

// Milliseconds are the microseconds truncated, not rounded: a tv_usec of 123999 gives ".123".
std::string Log::stamped(const std::string& line) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  localtime_r(&tv.tv_sec, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>(tv.tv_usec / 1000));
  return std::string(stamp) + millis + " vexlo: " + line;
}

Log::Sink Log::setSink(Sink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  // Moved out, so the caller owns the old sink and can reinstall it later, as `LogCapture` does.
  Sink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

// The sink captures the raw `State` pointer. This relies on the destructor removing the sink
// before it deletes the state.
LogCapture::LogCapture() : state_(new State) {
  State* s = state_;
  previous_ = Log::setSink([s](const std::string& line) {
    std::lock_guard<std::mutex> lock(s->mutex);
    s->lines.push_back(line);
  });
}

LogCapture::~LogCapture() {
  // Restoring comes first because `setSink` takes the log mutex. Once it returns, no `write` can
  // still be running the capturing sink that uses `state_`.
  Log::setSink(std::move(previous_));
  delete state_;
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Returns a copy, so the caller reads the lines without holding the mutex.
  return state_->lines;
}

bool LogCapture::contains(const std::string& fragment) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  for (const auto& l : state_->lines)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace plat
