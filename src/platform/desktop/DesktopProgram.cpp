#include "platform/desktop/DesktopProgram.h"

#include <signal.h>
#include <unistd.h>

#include "platform/core/ChildProcess.h"
#include "platform/core/Descriptor.h"
#include "platform/core/Log.h"

namespace plat {

namespace {

constexpr size_t kOutputKept = 65536;

// A child starts with descriptors 0-2 only: a path under the data root
// (which the program reaches through its own descriptor) goes to it as the
// folder's real path.
std::vector<std::string> shownArguments(std::vector<std::string> argv) {
  for (auto& argument : argv) argument = shownPath(argument);
  return argv;
}

}  // namespace

bool DesktopProgram::start(const std::vector<std::string>& argv, std::function<void(int status)> exited) {
  auto child = ChildProcess::start(shownArguments(argv));
  if (!child) {
    logf("DesktopProgram: %s", child.error().localizedDescription().c_str());
    return false;
  }
  child->reapOnMainLoop(std::move(exited));
  return true;
}

std::optional<std::string> DesktopProgram::output(const std::vector<std::string>& argv, double timeoutSeconds) {
  auto pipe = Descriptor::pipe();
  if (!pipe) return std::nullopt;
  auto child = ChildProcess::start(shownArguments(argv), {.output = pipe->writeEnd.get(), .errorsDropped = true});
  pipe->writeEnd.reset();
  if (!child) return std::nullopt;
  std::string out;
  const Deadline deadline = deadlineAfter(timeoutSeconds);
  bool timedOut = false;
  for (;;) {
    if (!readyBy(pipe->readEnd.get(), deadline)) {
      timedOut = true;
      break;
    }
    char buffer[4096];
    const ssize_t n = retryOnInterrupt([&] { return ::read(pipe->readEnd.get(), buffer, sizeof buffer); });
    if (n <= 0) break;
    if (out.size() < kOutputKept) out.append(buffer, static_cast<size_t>(n));
  }
  pipe->readEnd.reset();
  // The end of its output is not the end of the program (it may close its
  // standard output and go on): its end is waited for until the same
  // deadline, and then it is killed and reaped.
  const auto status = timedOut ? std::nullopt : child->waitUntil(deadline);
  if (!status) {
    child->kill(SIGKILL);
    (void)child->wait();
    return std::nullopt;
  }
  if (*status != 0) return std::nullopt;
  return out;
}

}  // namespace plat
