/*
 * Runs a program as a child process with an edited environment and its stdout and stderr sent to
 * files in its folder, then collects the outcome. The constructor builds the environment from the
 * test's own and spawns the child. `finish` polls until the child ends or a deadline passes, kills
 * it if it is still running, and reads both files into a ProgramRun. Once `finish` has run, `pid_`
 * is -1, so a later call or the destructor returns at once.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

extern char** environ;

namespace e2e {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool waitFor(const std::function<bool()>& done, double seconds, int stepMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    // `done` is tried at least once, even when `seconds` is 0.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
  }
  return true;
}

StartedProgram::StartedProgram(const std::string& cwd, const std::vector<std::string>& argv,
                               const std::vector<std::string>& envChanges)
    : cwd_(cwd) {
  std::vector<std::string> env;
  // Any inherited entry named by a change is dropped, whether the change sets or removes it:
  // "DISPLAY" drops "DISPLAY=:0".
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const auto& c : envChanges) changed = changed || c.substr(0, c.find('=')) == name;
    if (!changed) env.push_back(entry);
  }
  // Only changes with '=' are added back, so a bare name stays removed.
  for (const auto& c : envChanges)
    if (c.find('=') != std::string::npos) env.push_back(c);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const std::string outPath = cwd + "/.run-stdout", errPath = cwd + "/.run-stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid;
  // `args[0]` is taken as a path, not searched for in PATH; on failure `pid_` stays -1 and
  // `started()` is false.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

StartedProgram::~StartedProgram() {
  // With 0 seconds, a child still running is killed after one check.
  if (pid_ > 0) (void)finish(0);
}

ProgramRun StartedProgram::finish(double seconds) {
  ProgramRun run;
  if (pid_ <= 0) return run;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  pid_t done = 0;
  // 0 means still running; an error (-1) also ends the loop and leaves status -1.
  while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (done == 0) {
    run.hung = true;
    kill(pid_, SIGKILL);
    // Reaps the killed child; status stays -1.
    waitpid(pid_, &status, 0);
  } else if (done == pid_ && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  pid_ = -1;
  run.out = fileText(cwd_ + "/.run-stdout");
  run.err = fileText(cwd_ + "/.run-stderr");
  return run;
}

ProgramRun runIn(const std::string& cwd, const std::vector<std::string>& argv,
                 const std::vector<std::string>& envChanges, double seconds) {
  return StartedProgram(cwd, argv, envChanges).finish(seconds);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace e2e
