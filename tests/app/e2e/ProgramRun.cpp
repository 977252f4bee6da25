#include "ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <signal.h>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProgramRun runIn(const std::string& cwd, const std::vector<std::string>& argv,
                 const std::vector<std::string>& envChanges) {
  return finish(startIn(cwd, argv, envChanges));
}

StartedProgram startIn(const std::string& cwd, const std::vector<std::string>& argv,
                       const std::vector<std::string>& envChanges) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const auto& c : envChanges) changed = changed || c.substr(0, c.find('=')) == name;
    if (!changed) env.push_back(entry);
  }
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
  StartedProgram started;
  started.cwd = cwd;
  pid_t pid;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) started.pid = pid;
  return started;
}

ProgramRun finish(const StartedProgram& started, double hangGuardSeconds) {
  ProgramRun run;
  if (started.pid <= 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(hangGuardSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(started.pid, &status, hangGuardSeconds > 0 ? WNOHANG : 0);
    if (done == started.pid) break;
    if (done < 0) return run;
    if (std::chrono::steady_clock::now() >= deadline) {
      run.hung = true;
      kill(started.pid, SIGKILL);
      waitpid(started.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!run.hung && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = slurp(started.cwd + "/.run-stdout");
  run.err = slurp(started.cwd + "/.run-stderr");
  return run;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace e2e
