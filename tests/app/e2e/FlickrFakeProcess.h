#pragma once
// The demo's Flickr stand-in (tools/flickrfake), started by a test.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace e2e {

// The demo's Flickr stand-in (tools/flickrfake), as scripts/run starts it:
// running from construction to destruction, writing the photos it receives
// into `folder`.
class FlickrFakeProcess {
 public:
  explicit FlickrFakeProcess(const std::string& folder) : addressFile_(folder + ".address") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, addressFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = VX_FLICKRFAKE_PATH;
    char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; pid_ > 0 && i < 200 && address().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~FlickrFakeProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // Its base address once it listens, else "".
  std::string address() const {
    std::ifstream in(addressFile_);
    std::string line;
    std::getline(in, line);
    return line;
  }

 private:
  std::string addressFile_;
  pid_t pid_ = -1;
};

}  // namespace e2e
