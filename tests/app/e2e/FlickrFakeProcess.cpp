#include "FlickrFakeProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace e2e {

FlickrFakeProcess::FlickrFakeProcess(const std::string& folder) : addressFile_(folder + ".address") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, addressFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = VX_FLICKRFAKE_PATH;
  char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), nullptr};
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The wait polls up to 200 times at 50 ms, about 10 s in all. It skips entirely when the spawn
  // failed, leaving address() empty.
  for (int i = 0; pid_ > 0 && i < 200 && address().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

FlickrFakeProcess::~FlickrFakeProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

// Gives "" while the file is missing or still empty.
std::string FlickrFakeProcess::address() const {
  std::ifstream in(addressFile_);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace e2e
